// Downloadable Sounds banks (RIFF form "DLS ", which GigaSampler files use
// too), read into instruments of Sample zones.
//
// The wave pool ("wvpl") becomes one AudioWave per entry in file order,
// whatever its format tag says (every wave is taken as integer PCM; a
// channel count or width a wave cannot hold leaves that entry empty; a rate
// of 0 refuses the file). Each
// instrument of "lins" takes its name from its "INFO"/"INAM" (empty without
// one) and each region of its "lrgn" becomes a Sample: key and velocity
// ranges from "rgnh", root key and the first loop from "wsmp", and the sound
// of the pool entry its "wlnk" names. A region that names no entry, or one
// past the pool, keeps the default format and no sound. Numbers are
// little-endian; a chunk shorter than its fields gives 0 for the missing
// ones.
//
// The whole chunk tree is kept. A pool entry's sound is read from the file
// straight into the entry, its "data" chunk standing in the tree without its
// bytes, so that no sound is held twice; the regions share the entry's.
//
// Nothing is written: storeDocument is the tree's, which writes nothing.
#pragma once

#include "AudioWave.h"
#include "Containers.h"
#include "RIFF_Document.h"
#include "Sample.h"

class GIG_Document : public RIFF_Document
{
public:
    GIG_Document();
    ~GIG_Document() override;

    // Deletes the instruments, empties the pool and the tree.
    void clearDocument() override;
    // False for a file that is not RIFF, and, with the reason, for a pool
    // entry whose format gives a rate of 0: no sound plays at it.
    bool loadDocument(Archive& ar) override;
    // Every chunk but the "data" of a pool entry, whose sound goes to the
    // pool alone.
    bool readsData(const RIFF_Chunk& chunk) const override;

    Instruments instruments;     // file order; owned, each with its samples
    Vector<AudioWave> wavePool;  // one per pool entry, file order

private:
    // The reason a pool entry is refused; "" when none is.
    QString readWavePool(Archive& ar);
    Sample* readRegion(RIFF_Chunk& region) const;
};

// Sampler programs (RIFF form "APRG"), read into one instrument named after
// the program file, with one Sample zone per keygroup ("kgrp").
//
// A keygroup's data is a run of sub-chunks (identifier, little-endian size,
// bytes). "kloc" gives the key range (bytes 4 and 5); the first "zone" names
// the sound, loaded from <name>.wav in the program's own folder, and gives
// the velocity range (bytes 34 and 35); later zones are passed over. The key
// range is the one of the last "kloc" before that zone (0 .. 0 before any).
// Everything else of the sample is what the sound file holds. A keygroup
// always gives its sample, with or without a sound. A sound file is read once
// in a load, by whatever name (a link, a hard link): the zones that name it
// share its sound (a program often maps one sample over many keygroups).
//
// Nothing in the file is trusted: a sub-chunk ends where its size says or at
// the keygroup's end, whichever comes first, and reading always moves on; a
// name that would leave the program's folder loads nothing. Loading fails
// only when a read of the program or of a sound fails (a sound that is no
// regular file, a pipe say, is such a failure): loadFile then refuses it.
#pragma once

#include "RIFF_Document.h"
#include "Sample.h"

class AKP_Document : public RIFF_Document
{
public:
    AKP_Document();
    ~AKP_Document() override;

    // Empties the tree, then deletes the instrument.
    void clearDocument() override;
    // True but when a read failed (loadFile then tells why); a file that is
    // not RIFF gives an instrument without zones.
    bool loadDocument(Archive& ar) override;
    // Writes nothing.
    bool storeDocument(Archive& ar) override;
    // Every top-level "kgrp"; every other chunk is passed over.
    bool keepsChunk(const RIFF_Chunk& list, QLatin1StringView id) const override;

    Instruments instruments; // after loading, exactly one; owned

    // The sound file a zone's name stands for: <folder>/<name>.wav, or "" when
    // the name would reach outside the folder.
    static QString soundPath(const QString& folder, const QString& name);

private:
    struct Sounds;
    Sample* readKeygroup(const Buffer& data, const QString& folder, Sounds& sounds) const;
};

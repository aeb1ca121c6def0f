// Files shaped to make a reader slow or greedy, generated here (nothing of
// them is stored), for the hostile-file tests and the benchmark that times
// the same shapes. Each is a file its reader takes: what it holds besides the
// hostile part is named with each, for the checks.
#pragma once

#include <QByteArray>
#include <QString>

namespace HostileFiles {

// A format-1 header of one track and a track of a note, then pairs of an
// empty header chunk and an empty track chunk up to about size bytes, then
// a last track of the same note: 3 events in the track at index pairs + 1.
QByteArray RepeatedHeaderMidi(qsizetype size, int* pairs = nullptr);

// The same header and track of a note (3 events), then that many empty
// chunks of a tag the reader passes over.
QByteArray TinyChunksMidi(int chunks);

// A header that declares 65,535 tracks, and one track chunk of an
// end-of-track event: 26 bytes.
QByteArray ManyTracksHeader();

// "fmt " of 16-bit mono PCM at 44,100 Hz, that many empty chunks, then a
// "data" chunk of TinySoundFrames frames.
QByteArray TinyChunksWav(int chunks);

// A SoundFont bank named "Hostile" whose "pdta" list holds that many empty
// chunks before its one sample header (and the terminal one), its pool
// TinySoundFrames points.
QByteArray TinyChunksSf2(int chunks);

// "COMM" of 16-bit mono at 44,100 Hz, that many empty chunks, then "SSND" of
// TinySoundFrames frames.
QByteArray TinyChunksAiff(int chunks);

constexpr int TinySoundFrames = 4;

// "COMM" of 16-bit mono at 44,100 Hz, one "MARK" of ManyMarkers markers (id
// k at frame 2k, no names), that many "INST" chunks, each a zone of root key
// 48, keys 36 .. 72, velocities 1 .. 127 and a forward sustain loop from the
// last marker but one to the last, then "SSND" of TinySoundFrames frames.
QByteArray ManyMarkersAiff(int instruments);
constexpr int ManyMarkers = 65535;

// A sampler program of that many keygroups, keygroup k over key k % 128,
// each with one zone naming the sound SharedSoundName, velocities 1 .. 127.
QByteArray SharedSoundAkp(int keygroups);
// The sound the program names: SharedSoundFrames frames of 16-bit mono at
// 44,100 Hz, 1 MB of points. The file beside the program is this name with
// ".wav".
QByteArray SharedSoundWav();
constexpr char SharedSoundName[] = "Shared";
constexpr int SharedSoundFrames = 512 * 1024;

// The same program, keygroup k naming the sound LinkedSoundName(k): each a
// hard link of one file, which no path tells from another file.
QByteArray LinkedSoundsAkp(int keygroups);
QString LinkedSoundName(int k); // "Shared0", "Shared1", ...
// Makes the sounds of LinkedSoundName(1) .. (count - 1) in folder hard links
// of the one of LinkedSoundName(0), with ".wav", in place of any file of
// those names; false when one cannot be made.
bool LinkSounds(const QString& folder, int count);

// A DLS bank of one pool wave of TinySoundFrames frames, then that many
// empty chunks, then one instrument "Hostile" of one region linking the
// wave.
QByteArray TinyChunksDls(int chunks);

// A library file of type records for the model: "Normal Voices" with that
// many empty patches (8 bytes each), then "Drum Kits" with none.
QByteArray EmptyRecordsLibrary(const QString& model, int records);

} // namespace HostileFiles

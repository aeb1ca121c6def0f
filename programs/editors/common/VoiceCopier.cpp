#include "VoiceCopier.h"

#include "BulkDump.h"
#include "EditorWindow.h"
#include "EditorWire.h"
#include "ProgressDlg.h"
#include "Vesk.h"
#include "VoiceCopierDlg.h"
#include "VoiceCopierInfo.h"

namespace VoiceCopier {

namespace {

constexpr int PerformanceType = 3;
constexpr int SaveTimeoutMs = 2000;
constexpr int VoiceMode = 0;
constexpr int PerformanceMode = 1;
const char* const TimeOut = "Time out!";

// The copy itself, under its progress; true when the panels are to read the
// edit buffer again.
bool copy(ProgressDlg& progress, Vesk& device, VoiceCopierInfo& info, int kind)
{
    const bool performance = kind == VoiceCopierInfo::Performance;
    BulkDump saved;
    if (performance) {
        progress.message(QStringLiteral("Saving performance..."));
        const bool kept = device.syncEditBufferRequest(PerformanceType, saved, SaveTimeoutMs);
        if (progress.wasCanceled())
            return false;
        if (!kept) {
            progress.abort(QString::fromLatin1(TimeOut));
            return false;
        }
        device.setMode(VoiceMode);
        device.patchChange(info.voice);
        progress.step();
    }

    progress.message(QStringLiteral("Requesting voice..."));
    if (!performance && progress.wasCanceled())
        return false;
    BulkDump voice;
    // Only a voice that came whole is copied: a block left out or damaged on
    // the cable would go into the part as the voice.
    const bool received = device.syncPatchRequest(info.voice, voice, false);
    if (performance) {
        // Back to the performance whether or not the voice came, and also
        // after a Cancel: the instrument must not be left playing the source
        // voice.
        device.setMode(PerformanceMode);
        saved.sendToSynth(&device);
    }
    // The performance that went back is the one the panels show.
    if (progress.wasCanceled())
        return false;
    if (!received) {
        progress.abort(QString::fromLatin1(TimeOut));
        return performance;
    }
    progress.step();

    progress.message(QStringLiteral("Copying voice..."));
    if (voice.size() > 0)
        device.CopyVoiceES(&voice, &info, kind);
    progress.step();
    return true;
}

} // namespace

void run(EditorWindow& window, int kind)
{
    Vesk* device = window.wire().device();
    const bool performance = kind == VoiceCopierInfo::Performance;
    VoiceCopierInfo info;
    if (!GetVoiceCopierInfo(info, kind, device, &window))
        return;

    // Cancel ends a wait at once and stops the copy before its next request
    // or send; the instrument is back in its performance once the voice was
    // asked for.
    bool reread = false;
    {
        EditorWire::Operation op(window.wire(), QStringLiteral("Voice Copier"), performance ? 3 : 2,
                                 ProgressDlg::Plain);
        reread = copy(op.progress(), *device, info, kind);
    }
    // The panels read what the instrument holds now, after the copier's waits.
    if (reread)
        window.MidiReceive();
}

} // namespace VoiceCopier

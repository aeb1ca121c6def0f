#include "VoiceCopier.h"

#include "BulkDump.h"
#include "EditorWindow.h"
#include "EditorWire.h"
#include "LibraryTask.h"
#include "MidiBackend.h"
#include "ProgressDlg.h"
#include "Vesk.h"
#include "VoiceCopierDlg.h"
#include "VoiceCopierInfo.h"
#include "WaitWatch.h"

namespace VoiceCopier {

namespace {

constexpr int PerformanceType = 3;
constexpr int SaveTimeoutMs = 2000;
constexpr int VoiceMode = 0;
constexpr int PerformanceMode = 1;
const char* const TimeOut = "Time out!";

// Why the request just made for what (the voice, or the edit buffer)
// failed: no answer in time, refused at once because another request held
// the instrument (then it was never asked), or an answer the instrument did
// not confirm as this request's.
QString failure(const QString& what)
{
    if (MidiDevice::lastSyncOutcome() == MidiDevice::SyncBusy)
        return MidiDevice::refusedText() + QStringLiteral("\n\n") + MidiDevice::refusedReason();
    if (MidiDevice::lastSyncOutcome() == MidiDevice::SyncUnconfirmed)
        return TransferFailure(MidiDevice::unconfirmedText(), what, MidiDevice::unconfirmedReason());
    return QString::fromLatin1(TimeOut);
}

// Ends the copy with that reason, or with what the MIDI system's state says
// instead (MidiSystemMark).
void fail(EditorWire::Operation& op, const QString& what)
{
    if (const QString text = op.failureText(failure(what)); !text.isEmpty())
        op.progress().abort(text);
}

// Asks for the voice, unless the user has cancelled; true when it came
// whole. Only a voice that came whole is copied: a block left out or
// damaged on the cable would go into the part as the voice.
bool requestVoice(ProgressDlg& progress, Vesk& device, const VoiceCopierInfo& info, BulkDump& voice)
{
    progress.message(QStringLiteral("Requesting voice..."));
    if (progress.wasCanceled())
        return false;
    return device.syncPatchRequest(info.voice, voice, false);
}

// The copy itself, under its progress; true when the panels are to read the
// edit buffer again.
bool copy(EditorWire::Operation& op, Vesk& device, VoiceCopierInfo& info, int kind)
{
    ProgressDlg& progress = op.progress();
    const bool performance = kind == VoiceCopierInfo::Performance;
    BulkDump voice;
    bool received = false;
    if (!performance) {
        received = requestVoice(progress, device, info, voice);
    } else {
        progress.message(QStringLiteral("Saving performance..."));
        BulkDump saved;
        const bool kept = device.syncEditBufferRequest(PerformanceType, saved, SaveTimeoutMs);
        if (progress.wasCanceled())
            return false;
        if (!kept) {
            fail(op, QStringLiteral("Edit buffer"));
            return false;
        }
        // The instrument hands out a voice in Voice mode. A Cancel while it
        // switches ends the pause: neither the program change nor the
        // request goes out.
        device.setMode(VoiceMode);
        if (!progress.wasCanceled()) {
            device.patchChange(info.voice);
            progress.step();
            received = requestVoice(progress, device, info, voice);
        }
        // Back to the performance whether or not the voice came, and also
        // after a Cancel: the instrument must not be left playing the source
        // voice. Done whole, the mode's pause included, whatever the user
        // presses meanwhile: the performance is taken once the mode is in.
        WaitWatch::Scope whole(nullptr);
        device.setMode(PerformanceMode);
        saved.sendToSynth(&device);
    }
    // The performance that went back is the one the panels show.
    if (progress.wasCanceled())
        return false;
    if (!received) {
        fail(op, device.printPatch(info.voice, Patch::OneBasedGrouped));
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

    // Cancel ends a wait or the mode switch's pause at once and stops the
    // copy before its next request or send; once the instrument has left its
    // performance, it is put back in it, and nothing else goes out.
    bool reread = false;
    {
        EditorWire::Operation op(window.wire(), QStringLiteral("Voice Copier"), performance ? 3 : 2,
                                 ProgressDlg::Plain);
        reread = copy(op, *device, info, kind);
    }
    // The panels read what the instrument holds now, after the copier's waits.
    if (reread)
        window.MidiReceive();
}

} // namespace VoiceCopier

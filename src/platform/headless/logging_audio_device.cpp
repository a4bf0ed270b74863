#include "platform/headless/logging_audio_device.h"

namespace tf {
namespace {

// The dump shows the sounds since the last dump; a long run that never dumps keeps only the
// latest ones, so the log does not grow with the session.
constexpr size_t kPlayedKept = 1024;

}  // namespace

ClipId LoggingAudioDevice::LoadClip(const std::string& name, const PcmClip&) {
    names_.push_back(name);
    return static_cast<ClipId>(names_.size() - 1);
}

std::string LoggingAudioDevice::ClipName(ClipId clip) const {
    if (clip <= 0 || static_cast<size_t>(clip) >= names_.size()) return {};
    return names_[clip];
}

void LoggingAudioDevice::PlayEffect(ClipId clip, float) {
    if (played_.size() >= kPlayedKept)
        played_.erase(played_.begin(), played_.begin() + (played_.size() - kPlayedKept + 1));
    played_.push_back(ClipName(clip));
}

void LoggingAudioDevice::PlayMusic(ClipId clip, bool, float volume) {
    musicClip_ = clip;
    musicVolume_ = volume;
    musicPlaying_ = clip != 0;
    ++musicStarts_;
}

std::vector<std::string> LoggingAudioDevice::TakePlayed() {
    std::vector<std::string> out;
    out.swap(played_);
    return out;
}

}  // namespace tf

/*
 * Wraps a MIDI sink and scales each channel's volume controller by a shared factor clamped to
 * 0..1. volumes_ keeps the last volume the music set on each channel, and applied_ keeps the
 * factor last sent. A changed factor, a volume message or a GM, GS or XG reset makes it send
 * scaled volumes in place of the music's own.
 */
#include "orbelo/outputs/PortVolume.h"

#include <algorithm>
#include <cmath>

namespace orbelo::out {

namespace {

// General MIDI System On (GM and GM2), the GS reset and XG System On.
bool resetsTheChannels(std::span<const std::uint8_t> b) {
    // Matches when b starts with head, skipping the byte at deviceAt so that any value there
    // matches; longer messages still match.
    auto is = [&](std::initializer_list<int> head, std::size_t deviceAt) {
        if (b.size() < head.size()) {
            return false;
        }
        std::size_t i = 0;
        for (int v : head) {
            if (i != deviceAt && b[i] != v) {
                return false;
            }
            ++i;
        }
        return true;
    };
    return is({0xF0, 0x7E, 0, 0x09, 0x01}, 2) || is({0xF0, 0x7E, 0, 0x09, 0x03}, 2) ||
           is({0xF0, 0x41, 0, 0x42, 0x12, 0x40, 0x00, 0x7F}, 2) ||
           is({0xF0, 0x43, 0, 0x4C, 0x00, 0x00, 0x7E}, 2);
}

} // namespace

PortVolumeSink::PortVolumeSink(std::unique_ptr<seq::MidiSink> port,
                               std::shared_ptr<const std::atomic<float>> factor)
    : port_(std::move(port)), factor_(std::move(factor)) {
    volumes_.fill(kDefaultVolume);
}

void PortVolumeSink::sendVolume(int channel, seq::Nanos due) {
    // Example: volume 100 with factor 0.5 sends 50; the clamp keeps the value within 0..127.
    const float scaled = std::clamp(
        static_cast<float>(volumes_[static_cast<std::size_t>(channel)]) * applied_, 0.0f, 127.0f);
    const std::uint8_t message[] = {static_cast<std::uint8_t>(0xB0 | channel), 7,
                                    static_cast<std::uint8_t>(std::lround(scaled))};
    port_->send(message, due);
}

void PortVolumeSink::songChanged() {
    volumes_.fill(kDefaultVolume);
    port_->songChanged();
}

void PortVolumeSink::send(std::span<const std::uint8_t> bytes, seq::Nanos due) {
    const float factor = std::clamp(factor_->load(std::memory_order_relaxed), 0.0f, 1.0f);
    if (factor != applied_) {
        applied_ = factor;
        for (int ch = 0; ch < 16; ++ch) {
            sendVolume(ch, due);
        }
    }
    // Only a complete three-byte controller 7 message is recognised.
    if (bytes.size() == 3 && (bytes[0] & 0xF0) == 0xB0 && bytes[1] == 7) {
        const int ch = bytes[0] & 0x0F;
        volumes_[static_cast<std::size_t>(ch)] = bytes[2] & 0x7F;
        // At factor 1 the message passes on unchanged below.
        if (applied_ != 1) {
            sendVolume(ch, due);
            return;
        }
    }
    port_->send(bytes, due);
    // A reset (GM, GS, XG) puts every channel volume back to its default.
    if (resetsTheChannels(bytes)) {
        volumes_.fill(kDefaultVolume);
        if (applied_ != 1) {
            for (int ch = 0; ch < 16; ++ch) {
                sendVolume(ch, due);
            }
        }
    }
}

} // namespace orbelo::out

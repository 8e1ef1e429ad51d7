/*
 * Stores messages in a power-of-two byte ring, each as a Header followed by its bytes. head_ and
 * tail_ only grow, and head_ - tail_ is the space in use. push writes the message, then publishes
 * it with a release store of head_; peek, pop and drop read from the other side and give space
 * back through tail_. discardQueued makes every queued message stale by bumping an epoch that push
 * stamps into each header.
 */
#include "orbelo/outputs/EventQueue.h"

#include <bit>
#include <cstring>

namespace orbelo::out {

// Capacity is at least 1024 and rounded up to a power of two, so pos & mask_ wraps any position: a
// request of 1500 gives 2048 bytes and mask 2047.
EventQueue::EventQueue(std::size_t capacity)
    : buffer_(std::bit_ceil(capacity < 1024 ? std::size_t{1024} : capacity)),
      mask_(buffer_.size() - 1) {}

void EventQueue::copyIn(std::uint64_t pos, const void* src, std::size_t n) {
    const std::size_t at = pos & mask_;
    // Splits a copy that runs past the end: with 1024 bytes, pos 1020 and n 10, four bytes go at
    // 1020 and six at 0; when the copy fits, the second memcpy copies nothing.
    const std::size_t first = std::min(n, buffer_.size() - at);
    std::memcpy(buffer_.data() + at, src, first);
    std::memcpy(buffer_.data(), static_cast<const std::uint8_t*>(src) + first, n - first);
}

void EventQueue::copyOut(std::uint64_t pos, void* dst, std::size_t n) const {
    const std::size_t at = pos & mask_;
    const std::size_t first = std::min(n, buffer_.size() - at);
    std::memcpy(dst, buffer_.data() + at, first);
    std::memcpy(static_cast<std::uint8_t*>(dst) + first, buffer_.data(), n - first);
}

bool EventQueue::push(const Header& header, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxMessage) {
        return false;
    }
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    const std::size_t need = sizeof(Header) + bytes.size();
    // Free space is capacity minus bytes in use; a message that does not fit whole is refused,
    // never split or written over older ones.
    if (buffer_.size() - (head - tail) < need) {
        return false;
    }
    Header h = header;
    h.size = static_cast<std::uint32_t>(bytes.size());
    h.discardEpoch = discardEpoch_.load(std::memory_order_relaxed);
    copyIn(head, &h, sizeof h);
    copyIn(head + sizeof h, bytes.data(), bytes.size());
    head_.store(head + need, std::memory_order_release);
    return true;
}

void EventQueue::discardQueued() {
    discardEpoch_.fetch_add(1, std::memory_order_release);
}

bool EventQueue::peekAny(Header& header) const {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (head_.load(std::memory_order_acquire) == tail) {
        return false;
    }
    copyOut(tail, &header, sizeof header);
    return true;
}

bool EventQueue::peek(Header& header) {
    while (peekAny(header)) {
        // Read after the message: a discard that came before its push is visible by now, so
        // the message is current exactly when no discard came after it.
        if (header.discardEpoch == discardEpoch_.load(std::memory_order_acquire)) {
            return true;
        }
        drop();
    }
    return false;
}

// Ignores the discard epoch, so it is called after peek, which has already dropped stale messages;
// out must hold h.size bytes, which push keeps at most kMaxMessage.
std::size_t EventQueue::pop(std::uint8_t* out) {
    Header h;
    if (!peekAny(h)) {
        return 0;
    }
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    copyOut(tail + sizeof h, out, h.size);
    tail_.store(tail + sizeof h + h.size, std::memory_order_release);
    return h.size;
}

void EventQueue::drop() {
    Header h;
    if (!peekAny(h)) {
        return;
    }
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    tail_.store(tail + sizeof h + h.size, std::memory_order_release);
}

} // namespace orbelo::out

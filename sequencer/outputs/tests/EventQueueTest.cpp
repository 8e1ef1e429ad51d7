/*
 * Tests EventQueue, a byte queue of records that each pair a Header with a message of up to
 * kMaxMessage bytes. The tests cover order and contents while records straddle the end of the
 * buffer, refusal when the queue is full or a message is too long, how discardQueued changes what
 * peek and pop see next, and the wrap-around comparison of epochs. The fourth Header field is
 * resetEpoch, as the first test checks.
 */
#include "orbelo/outputs/EventQueue.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace orbelo::out;

// Each round pushes two records and pops both, so the queue never holds more than two. Across 500
// rounds the total bytes pushed far exceed 1024, so the buffer wraps many times.
TEST(EventQueue, KeepsOrderAndBytesAcrossTheWrap) {
    EventQueue q(1024);
    std::uint8_t out[EventQueue::kMaxMessage];
    // Many more bytes than the capacity go through, so records straddle the end often.
    for (int round = 0; round < 500; ++round) {
        const std::vector<std::uint8_t> a{0x90, static_cast<std::uint8_t>(round & 0x7F), 100};
        // The second message's length cycles through 5 to 44 bytes, so the point where a record
        // splits at the end keeps moving.
        const std::vector<std::uint8_t> b(static_cast<std::size_t>(5 + round % 40), 0x55);
        ASSERT_TRUE(q.push({round * 10, 0, 1, 2}, a));
        ASSERT_TRUE(q.push({round * 10 + 5, 0, 1, 2}, b));
        EventQueue::Header h;
        ASSERT_TRUE(q.peek(h));
        EXPECT_EQ(h.due, round * 10);
        EXPECT_EQ(h.resetEpoch, 2);
        // pop copies the message bytes into out and returns their count.
        ASSERT_EQ(q.pop(out), 3u);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 3), a);
        ASSERT_TRUE(q.peek(h));
        EXPECT_EQ(h.due, round * 10 + 5);
        ASSERT_EQ(q.pop(out), b.size());
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + b.size()), b);
    }
    EventQueue::Header h;
    EXPECT_FALSE(q.peek(h));
}

TEST(EventQueue, RefusesWhenFullOrTooLong) {
    EventQueue q(1024);
    const std::vector<std::uint8_t> msg(100, 1);
    int pushed = 0;
    while (q.push({}, msg)) {
        ++pushed;
    }
    // The expected count holds only if each record takes exactly its header plus its message
    // bytes. With a 16-byte header, for example, that is 1024 / 116 = 8 records.
    EXPECT_EQ(pushed, 1024 / (100 + static_cast<int>(sizeof(EventQueue::Header))));
    q.drop();
    // After drop, there is room for at least one more record of the same size.
    EXPECT_TRUE(q.push({}, msg));
    EventQueue big(1 << 16);
    // One byte over kMaxMessage is refused even with 64 KiB free, so the limit is on message
    // length, not on space.
    EXPECT_FALSE(big.push({}, std::vector<std::uint8_t>(EventQueue::kMaxMessage + 1, 0xF0)));
}

// consumed lists, in order, the due values seen by the consumer; each equals the push number of
// its message.
struct DiscardCase {
    const char* label;
    // p: push the next message (numbered from 1), d: discard what is queued,
    // c: consume one message, a: consume all.
    std::string script;
    std::vector<int> consumed;
};
// Lets gtest print the case as its label and script in failure messages.
void PrintTo(const DiscardCase& c, std::ostream* os) {
    *os << c.label << " (" << c.script << ")";
}

class Discards : public testing::TestWithParam<DiscardCase> {};

// A discard makes exactly the messages pushed before it stale, wherever the consumer is.
TEST_P(Discards, ConsumerSeesExactlyTheMessagesPushedAfterTheLastDiscard) {
    EventQueue q(1024);
    std::uint8_t out[EventQueue::kMaxMessage];
    std::vector<int> consumed;
    int next = 1;
    // Peeks first and pops only when a record is there. Byte 1 of each message holds its push
    // number, so the check below shows that pop returns the peeked record and not one made stale
    // by a discard.
    auto consume = [&] {
        EventQueue::Header h;
        if (!q.peek(h)) {
            return false;
        }
        consumed.push_back(static_cast<int>(h.due));
        EXPECT_EQ(q.pop(out), 3u);
        EXPECT_EQ(out[1], h.due); // the bytes are those of the message peeked
        return true;
    };
    for (char op : GetParam().script) {
        switch (op) {
        case 'p': {
            const std::uint8_t bytes[] = {0x90, static_cast<std::uint8_t>(next), 100};
            // due is the push number; both it and the byte stay below 128 in every script here.
            ASSERT_TRUE(q.push({next, 0, 0, 0}, bytes));
            ++next;
            break;
        }
        case 'd':
            q.discardQueued();
            break;
        case 'c':
            // On an empty queue this consumes nothing, and the script goes on.
            consume();
            break;
        case 'a':
            while (consume()) {
            }
            break;
        }
    }
    EXPECT_EQ(consumed, GetParam().consumed);
    EventQueue::Header h;
    // Every script ends with 'a', so nothing may be left, not even a stale record.
    EXPECT_FALSE(q.peek(h)) << "a stale message is left at the end";
}

// For example, "pppcdpa" consumes 1, the discard drops 2 and 3, and 4 is pushed and consumed,
// giving {1, 4}. "ppcdcppa" consumes 1, drops 2, finds nothing on the second 'c', then consumes 3
// and 4.
INSTANTIATE_TEST_SUITE_P(
    EventQueue, Discards,
    testing::Values(DiscardCase{"NoDiscard", "pppa", {1, 2, 3}},
                    DiscardCase{"DiscardBeforeAnyPush", "dppa", {1, 2}},
                    DiscardCase{"DiscardDropsAllQueued", "pppda", {}},
                    DiscardCase{"KeepsWhatFollowsTheDiscard", "ppdppa", {3, 4}},
                    DiscardCase{"DiscardWhileDraining", "pppcdpa", {1, 4}},
                    DiscardCase{"SeveralDiscards", "pdpdpdpa", {4}},
                    DiscardCase{"DiscardAfterDraining", "ppadpa", {1, 2, 3}},
                    DiscardCase{"PeekAfterDiscardThenPush", "ppcdcppa", {1, 3, 4}}),
    [](const testing::TestParamInfo<DiscardCase>& info) { return std::string(info.param.label); });

// An epoch equal to another is not after it. 2 counts as after 65535, so epochs are compared
// modulo 2^16 and a newer epoch stays "after" across the wrap.
TEST(EventQueue, EpochsCompareAcrossTheWrap) {
    EXPECT_TRUE(epochAfter(1, 0));
    EXPECT_FALSE(epochAfter(0, 0));
    EXPECT_FALSE(epochAfter(0, 1));
    EXPECT_TRUE(epochAfter(2, 65535));
}

#pragma once
// What the program and its transitions helper (framewell-transitions) say to each other over the
// helper's standard input and output. Each message is one byte of kind, the length of its body
// (a 32-bit number in the machine's order) and the body; every kind has a bound on that length.
// The program sends a shader run (the windows' pictures, where they go, the effect) or a card
// shuffle (its scene and pictures), and "revealed" once it has moved the windows under a shader
// run's cover. The helper answers "hello" first (whether it could make its OpenGL 3.3 context),
// then for each run "covered" (its panels show the pictures over the windows) and "done".
//
// A reader takes only the kinds its side may be sent, never reads a byte past the message under
// way, and ends the conversation as failed at a kind it does not take, a length over its kind's
// bound or a body that does not hold what its kind says (a picture over its bound, counts that do
// not match, bytes left over). Nothing it has failed on is kept.

#include "base/Clock.h"
#include "platform/WindowSystem.h"
#include "transitions/CardShuffle.h"
#include "transitions/TransitionPictures.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace fw {

enum class TransitionMessageKind : char {
    hello = 'H',      // helper: whether it draws (body: one byte, 0 or 1)
    shader = 'S',     // program: a shader run
    cards = 'C',      // program: a card shuffle
    covered = 'O',    // helper: the run's pictures cover the windows (body: the run)
    revealed = 'R',   // program: the windows are in place under the cover (body: the run)
    done = 'D',       // helper: the run has ended and its panels are gone (body: the run)
};

struct TransitionMessage {
    TransitionMessageKind kind = TransitionMessageKind::hello;
    std::uint32_t run = 0;                   // every kind but hello
    bool gpu = false;                        // hello
    std::uint32_t effect = 0;                // shader
    WindowId below = 0;                      // shader: the panel its panels stay under; 0: none
    Duration duration{0};                    // shader, cards
    std::vector<TransitionLayer> layers;     // shader
    std::shared_ptr<const CardShuffle> shuffle;   // cards
};

namespace transitionStream {
// The longest side of a card shuffle's picture (a shader run's is kMaxPictureSide), the most
// pictures and rectangles a run lists, its longest duration, and the longest body of a run.
inline constexpr int maxCaptureSide = 8192;
inline constexpr std::uint32_t maxItems = 64;
inline constexpr Duration maxDuration = std::chrono::seconds(60);
inline constexpr std::uint32_t maxRunBytes = 256u * 1024 * 1024;
inline constexpr qsizetype headerBytes = 1 + 4;
} // namespace transitionStream

// The message's bytes; empty when it cannot be sent (a picture null or over its bound, too many
// pictures or rectangles, a duration out of range, a body over its bound).
QByteArray encodeTransitionMessage(const TransitionMessage& message);

class TransitionStreamReader {
public:
    explicit TransitionStreamReader(std::initializer_list<TransitionMessageKind> accepted);

    // How many bytes the message under way still needs (its header's, then its body's): read
    // at most that many before handing them over.
    qsizetype wanted() const;
    // Takes bytes read, at most wanted(); the message they complete, if any. More bytes than
    // wanted() fail the conversation.
    std::optional<TransitionMessage> take(const char* data, qsizetype size);
    std::optional<TransitionMessage> take(const QByteArray& bytes) { return take(bytes.constData(), bytes.size()); }

    bool failed() const { return !error_.isEmpty(); }
    // Why the conversation failed; empty while it has not.
    QString error() const { return error_; }
    // Whether a message has begun and not ended: where the stream ends now, it was cut short.
    bool midMessage() const { return !failed() && !buffer_.isEmpty(); }

private:
    void fail(const QString& why);

    std::vector<TransitionMessageKind> accepted_;
    QByteArray buffer_;               // the header, then the header and the body read so far
    std::uint32_t bodyLength_ = 0;    // once the header is complete
    QString error_;
};

} // namespace fw

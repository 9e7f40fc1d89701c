// The conversation with the transitions helper: messages written whole, and read with a bound on
// every length, count and picture.
#include "transitions/TransitionStream.h"

#include "transitions/ShaderPlayback.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace fw {

namespace {

using Kind = TransitionMessageKind;
using namespace transitionStream;

// The bound on a body's length, and whether it is exactly that long.
struct BodyBound {
    std::uint32_t bytes;
    bool exact;
};

// Gives the body-length bound that take checks against the header. A hello body is the one gpu
// byte, and covered, revealed and done carry only the 4-byte run number, so their lengths must
// match exactly. Shader and card runs may be any length up to maxRunBytes (256 MiB). The trailing
// {0, true} is reached only for a value outside the six enumerators.
BodyBound bodyBound(Kind kind)
{
    switch (kind) {
    case Kind::hello: return {1, true};
    case Kind::covered:
    case Kind::revealed:
    case Kind::done: return {sizeof(std::uint32_t), true};
    case Kind::shader:
    case Kind::cards: return {maxRunBytes, false};
    }
    return {0, true};
}

// Checks the raw header byte against the six kind characters, so take converts a byte to Kind only
// after it has passed this check.
bool knownKind(char c)
{
    for (Kind k : {Kind::hello, Kind::shader, Kind::cards, Kind::covered, Kind::revealed, Kind::done})
        if (c == char(k))
            return true;
    return false;
}

// Accumulates a body in `out`. The exact byte order of its calls is what the matching Cursor reads
// expect.
class Writer {
public:
    template<typename T>
    void number(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        // Copies the value's raw bytes, in the machine's order and width, just as Cursor::number
        // memcpy's them back, so both ends must share byte order.
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void rect(const Rect& r)
    {
        // A rectangle is four doubles, 32 bytes.
        for (double v : {r.x(), r.y(), r.width(), r.height()})
            number(v);
    }
    // Layout: width and height as uint32, the region rect, then the pixels. For example, a 100×50
    // picture takes 8 + 32 + 100·50·4 = 20040 bytes. It returns false without writing anything for
    // a null capture or a side over maxSide.
    bool picture(const TransitionCapture& capture, int maxSide)
    {
        if (capture.isNull() || capture.image->width > maxSide || capture.image->height > maxSide)
            return false;
        const PixelImage& image = *capture.image;
        number(std::uint32_t(image.width));
        number(std::uint32_t(image.height));
        rect(capture.region);
        // Writes four bytes per pixel element, the w·h·4 bytes that Cursor::picture copies back.
        out.append(reinterpret_cast<const char*>(image.pixels.data()), qsizetype(image.pixels.size() * 4));
        return true;
    }
    // Writes a count and then the rects. A list over maxItems fails before any byte is written.
    bool rects(const std::vector<Rect>& list)
    {
        if (list.size() > maxItems)
            return false;
        number(std::uint32_t(list.size()));
        for (const Rect& r : list)
            rect(r);
        return true;
    }

    QByteArray out;
};

// Must write in the order readShader reads: below, effect, duration ticks as int64, layer count,
// then for each layer its frame, funnel flag and point, seams flag, count and floats, and picture.
// On false, w.out holds a partial body that encodeTransitionMessage discards.
bool writeShader(Writer& w, const TransitionMessage& m)
{
    if (m.layers.size() > maxItems)
        return false;
    w.number(m.below);
    w.number(m.effect);
    w.number(std::int64_t(m.duration.count()));
    w.number(std::uint32_t(m.layers.size()));
    for (const TransitionLayer& layer : m.layers) {
        w.rect(layer.frame);
        // A presence flag is one byte, 0 or 1; the reader treats any non-zero byte as present.
        w.number(std::uint8_t(layer.funnel.has_value()));
        if (layer.funnel) {
            w.number(layer.funnel->x);
            w.number(layer.funnel->y);
        }
        w.number(std::uint8_t(layer.seams.has_value()));
        if (layer.seams) {
            if (layer.seams->size() > maxItems)
                return false;
            w.number(std::uint32_t(layer.seams->size()));
            // Each seam is written as its floats. The reader fills default-constructed seams, so
            // the number of floats per seam comes from the Seam type, not the stream.
            for (const Seam& seam : *layer.seams)
                for (float v : seam)
                    w.number(v);
        }
        if (!w.picture(layer.image, int(kMaxPictureSide)))
            return false;
    }
    return true;
}

// Checks up front that a shuffle is present and that its lists are within maxItems; beneath is
// checked inside rects. It does not check that the captures match the cards, because readCards
// refuses a body where they don't.
bool writeCards(Writer& w, const TransitionMessage& m)
{
    if (!m.shuffle || m.shuffle->captures.size() > maxItems || m.shuffle->scene.incoming.size() > maxItems
        || m.shuffle->scene.leaving.size() > maxItems)
        return false;
    const CardShuffle& s = *m.shuffle;
    // The order duration, scale, area, slot, beneath, incoming pairs, leaving pairs, captures is
    // the one readCards reads.
    w.number(std::int64_t(m.duration.count()));
    w.number(s.scale);
    w.rect(s.scene.area);
    w.rect(s.scene.slot);
    if (!w.rects(s.scene.beneath))
        return false;
    w.number(std::uint32_t(s.scene.incoming.size()));
    for (const auto& card : s.scene.incoming) {
        w.rect(card.frame);
        w.rect(card.out);
    }
    w.number(std::uint32_t(s.scene.leaving.size()));
    for (const auto& card : s.scene.leaving) {
        w.rect(card.frame);
        w.rect(card.piece);
    }
    w.number(std::uint32_t(s.captures.size()));
    for (const TransitionCapture& capture : s.captures)
        if (!w.picture(capture, maxCaptureSide))
            return false;
    return true;
}

// Reads a body front to back; any read past its end, or a value out of bounds, spoils it.
class Cursor {
public:
    // Reads the half-open range [at, end) of one body.
    Cursor(const char* at, const char* end) : at_(at), end_(end) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == end_; }
    void spoil() { ok_ = false; }

    template<typename T>
    T number()
    {
        T value{};
        // Once spoiled, every later read returns a zero T and moves nowhere. The parsers can
        // therefore run to the end and check ok() once, and spoiled counts come out as 0 so their
        // loops do nothing.
        if (!ok_ || std::size_t(end_ - at_) < sizeof value) {
            ok_ = false;
            return value;
        }
        // memcpy rather than a cast, because values sit at any offset in the byte buffer.
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    // A count of at most `bound` items.
    std::uint32_t count(std::uint32_t bound)
    {
        const auto n = number<std::uint32_t>();
        if (n > bound)
            ok_ = false;
        // Returning 0 on failure keeps the caller's resize from allocating for a bogus count. For
        // example, a count of 1000000 against a bound of 64 spoils the cursor and yields an empty
        // list.
        return ok_ ? n : 0;
    }
    Rect rect()
    {
        const double x = number<double>(), y = number<double>(), w = number<double>(), h = number<double>();
        return Rect(x, y, w, h);
    }
    std::vector<Rect> rects()
    {
        std::vector<Rect> out(count(maxItems));
        for (Rect& r : out)
            r = rect();
        return out;
    }
    Duration duration()
    {
        // The int64 is taken as Duration ticks. A negative value or one over maxDuration (60 s)
        // spoils the cursor, and the returned value is then discarded with the message.
        const Duration d(number<std::int64_t>());
        if (d < Duration::zero() || d > maxDuration)
            ok_ = false;
        return d;
    }
    TransitionCapture picture(int maxSide)
    {
        const auto w = number<std::uint32_t>(), h = number<std::uint32_t>();
        const Rect region = rect();
        // Only trusted after the checks below: with both sides at most 8192, the product is at
        // most 256 MiB. For example, 2×3 gives 24 bytes.
        const std::size_t bytes = std::size_t(w) * h * 4;
        // Zero sides, sides over maxSide, or fewer bytes left than the pixels need all spoil the
        // cursor before anything is copied.
        if (!ok_ || w == 0 || h == 0 || w > std::uint32_t(maxSide) || h > std::uint32_t(maxSide)
            || std::size_t(end_ - at_) < bytes) {
            ok_ = false;
            return {};
        }
        PixelImage image{int(w), int(h)};
        // Relies on PixelImage{w, h} holding w·h four-byte pixels, the layout Writer::picture
        // sends.
        std::memcpy(image.pixels.data(), at_, bytes);
        at_ += bytes;
        return {std::make_shared<const PixelImage>(std::move(image)), region};
    }

private:
    const char* at_;
    const char* end_;
    bool ok_ = true;
};

// Mirrors writeShader step by step without checking ok() in between. A spoiled cursor yields
// zeros, so no flags are set and all counts are empty.
void readShader(Cursor& c, TransitionMessage& m)
{
    m.below = c.number<WindowId>();
    m.effect = c.number<std::uint32_t>();
    m.duration = c.duration();
    m.layers.resize(c.count(maxItems));
    for (TransitionLayer& layer : m.layers) {
        layer.frame = c.rect();
        if (c.number<std::uint8_t>()) {
            const double x = c.number<double>(), y = c.number<double>();
            layer.funnel = Point{x, y};
        }
        if (c.number<std::uint8_t>()) {
            // Constructs that many default seams, each then filled float by float.
            layer.seams.emplace(c.count(maxItems));
            for (Seam& seam : *layer.seams)
                for (float& v : seam)
                    v = c.number<float>();
        }
        layer.image = c.picture(int(kMaxPictureSide));
    }
}

// The shuffle is built even when reading fails; take then drops the whole message.
void readCards(Cursor& c, TransitionMessage& m)
{
    m.duration = c.duration();
    auto shuffle = std::make_shared<CardShuffle>();
    shuffle->scale = c.number<double>();
    CardShuffleScene& scene = shuffle->scene;
    scene.area = c.rect();
    scene.slot = c.rect();
    scene.beneath = c.rects();
    scene.incoming.resize(c.count(maxItems));
    for (auto& card : scene.incoming) {
        card.frame = c.rect();
        card.out = c.rect();
    }
    scene.leaving.resize(c.count(maxItems));
    for (auto& card : scene.leaving) {
        card.frame = c.rect();
        card.piece = c.rect();
    }
    shuffle->captures.resize(c.count(maxItems));
    for (TransitionCapture& capture : shuffle->captures)
        capture = c.picture(maxCaptureSide);
    // The draw list names a picture for every card: the backdrops, then incoming, then leaving.
    if (shuffle->captures.size() != scene.beneath.size() + scene.incoming.size() + scene.leaving.size())
        c.spoil();
    m.shuffle = std::move(shuffle);
}

} // namespace

// Every kind but hello starts its body with the run number. For shader and cards, the duration is
// range-checked before the rest is written.
QByteArray encodeTransitionMessage(const TransitionMessage& message)
{
    Writer w;
    bool ok = true;
    switch (message.kind) {
    case Kind::hello: w.number(std::uint8_t(message.gpu)); break;
    case Kind::covered:
    case Kind::revealed:
    case Kind::done: w.number(message.run); break;
    case Kind::shader:
        w.number(message.run);
        ok = message.duration >= Duration::zero() && message.duration <= maxDuration && writeShader(w, message);
        break;
    case Kind::cards:
        w.number(message.run);
        ok = message.duration >= Duration::zero() && message.duration <= maxDuration && writeCards(w, message);
        break;
    }
    // Also catches a shader or card body over maxRunBytes, and any exact-length kind that wrote
    // the wrong size.
    if (!ok || std::size_t(w.out.size()) > bodyBound(message.kind).bytes)
        return {};
    QByteArray out;
    // Header is the kind byte and a uint32 body length in the machine's order, so a message is 5
    // bytes plus its body.
    out.reserve(headerBytes + w.out.size());
    out.append(char(message.kind));
    const auto length = std::uint32_t(w.out.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(w.out);
    return out;
}

TransitionStreamReader::TransitionStreamReader(std::initializer_list<TransitionMessageKind> accepted)
    : accepted_(accepted)
{
}

// Until the 5-byte header is in, this is what the header still lacks; after that, it is what the
// body still lacks. For example, with 3 bytes buffered it is 2; with a header saying 8 and 9 bytes
// buffered, it is 4. After a message is complete the buffer is empty, so it is 5 again. It is 0
// once failed, so the caller reads nothing more.
qsizetype TransitionStreamReader::wanted() const
{
    if (failed())
        return 0;
    if (buffer_.size() < headerBytes)
        return headerBytes - buffer_.size();
    return headerBytes + qsizetype(bodyLength_) - buffer_.size();
}

// A non-empty error_ is what failed() tests. Freeing the buffer keeps nothing of the failed
// conversation.
void TransitionStreamReader::fail(const QString& why)
{
    error_ = why;
    buffer_.clear();
    buffer_.squeeze();
}

std::optional<TransitionMessage> TransitionStreamReader::take(const char* data, qsizetype size)
{
    if (failed() || size <= 0)
        return std::nullopt;
    // Refusing more than wanted() keeps one read from reaching into the next message.
    if (size > wanted()) {
        fail(QStringLiteral("%1 bytes handed over where the message needed %2").arg(size).arg(wanted()));
        return std::nullopt;
    }
    // Captured before the append, so the header is checked exactly once, on the call that
    // completes its fifth byte.
    const bool hadHeader = buffer_.size() >= headerBytes;
    buffer_.append(data, size);
    if (!hadHeader && buffer_.size() == headerBytes) {
        const char kind = buffer_.at(0);
        // knownKind runs first so only one of the six characters is cast to Kind and looked up in
        // accepted_.
        if (!knownKind(kind) || std::find(accepted_.begin(), accepted_.end(), Kind(kind)) == accepted_.end()) {
            fail(QStringLiteral("a message of unknown kind %1").arg(int(static_cast<unsigned char>(kind))));
            return std::nullopt;
        }
        std::memcpy(&bodyLength_, buffer_.constData() + 1, sizeof bodyLength_);
        const BodyBound bound = bodyBound(Kind(kind));
        // For example, a covered message claiming 3 bytes fails here. A shader claiming 0 passes,
        // but then fails parsing, since it has no run number.
        if (bodyLength_ > bound.bytes || (bound.exact && bodyLength_ != bound.bytes)) {
            fail(QStringLiteral("a message of kind %1 said to be %2 bytes long").arg(QChar(kind)).arg(bodyLength_));
            return std::nullopt;
        }
        // Reserves the whole message once, at most maxRunBytes plus the header, instead of growing
        // on each read.
        buffer_.reserve(headerBytes + qsizetype(bodyLength_));
    }
    if (wanted() > 0)
        return std::nullopt;

    TransitionMessage m;
    m.kind = Kind(buffer_.at(0));
    // The cursor sees the body only, never the header.
    Cursor c(buffer_.constData() + headerBytes, buffer_.constData() + buffer_.size());
    switch (m.kind) {
    case Kind::hello: {
        const auto gpu = c.number<std::uint8_t>();
        // The gpu byte must be exactly 0 or 1.
        if (gpu > 1)
            c.spoil();
        m.gpu = gpu == 1;
        break;
    }
    case Kind::covered:
    case Kind::revealed:
    case Kind::done: m.run = c.number<std::uint32_t>(); break;
    case Kind::shader:
        m.run = c.number<std::uint32_t>();
        readShader(c, m);
        break;
    case Kind::cards:
        m.run = c.number<std::uint32_t>();
        readCards(c, m);
        break;
    }
    // A spoiled read and leftover bytes both fail. For example, a covered body is always exactly 4
    // bytes, but a shader body with 4 extra bytes at its end is refused here.
    if (!c.ok() || !c.atEnd()) {
        fail(QStringLiteral("a message of kind %1 that does not hold what its kind says").arg(QChar(char(m.kind))));
        return std::nullopt;
    }
    // Resets for the next message, so wanted() asks for a new header.
    buffer_.clear();
    bodyLength_ = 0;
    return m;
}

} // namespace fw

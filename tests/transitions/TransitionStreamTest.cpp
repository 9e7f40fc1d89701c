// The conversation with the transitions helper: a shader run and a card shuffle come through
// whole, however the bytes are cut; a message cut short, a length over its kind's bound, a kind
// the side does not take and a body that lies about what it holds end the conversation as
// failed, and the reader never asks for a byte past the message under way.
#include "transitions/ShaderPlayback.h"
#include "transitions/TransitionStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fw {
namespace {

using Kind = TransitionMessageKind;
using namespace std::chrono_literals;

TransitionCapture picture(int w, int h, std::uint32_t colour)
{
    PixelImage image(w, h, colour);
    image.setPixel(w - 1, h - 1, 0x80102030);
    return TransitionCapture::whole(std::move(image));
}

TransitionMessage shaderRun()
{
    TransitionMessage m;
    m.kind = Kind::shader;
    m.run = 7;
    m.below = 0x1e00004;
    m.effect = 3;
    m.duration = 500ms;
    m.layers.push_back({picture(40, 30, 0xff00ff00), Rect(100, 80, 400, 300), Point{120, 500},
                        std::vector<Seam>{{0, 0.5f, 1, 0.5f}}});
    m.layers.push_back({picture(int(kMaxPictureSide), 2, 0xffff0000), Rect(-5.5, 0, 1600, 2), std::nullopt, std::nullopt});
    return m;
}

TransitionMessage cardRun()
{
    TransitionMessage m;
    m.kind = Kind::cards;
    m.run = 8;
    m.duration = 550ms;
    auto s = std::make_shared<CardShuffle>();
    s->scale = 1.5;
    s->scene.area = Rect(0, 0, 900, 700);
    s->scene.slot = Rect(100, 100, 600, 400);
    s->scene.beneath = {s->scene.slot};
    s->scene.incoming = {{Rect(100, 100, 600, 400), Rect(300, 100, 600, 400)}};
    s->scene.leaving = {{Rect(100, 90, 600, 420), Rect(100, 100, 600, 400)}};
    s->captures = {picture(6, 4, 0xff000000), picture(6, 4, 0xff0000ff), picture(6, 5, 0xffffffff)};
    m.shuffle = s;
    return m;
}

// Hands the bytes over in pieces of at most `piece`, never more than the reader wants: the
// messages completed; the reader is left as the bytes leave it.
std::vector<TransitionMessage> feed(TransitionStreamReader& reader, const QByteArray& bytes, qsizetype piece)
{
    std::vector<TransitionMessage> out;
    qsizetype at = 0;
    while (at < bytes.size() && !reader.failed()) {
        const qsizetype n = std::min({piece, reader.wanted(), bytes.size() - at});
        if (auto m = reader.take(bytes.constData() + at, n))
            out.push_back(std::move(*m));
        at += n;
    }
    return out;
}

void expectSamePicture(const TransitionCapture& a, const TransitionCapture& b)
{
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(a.image->size(), b.image->size());
    EXPECT_EQ(a.image->pixels, b.image->pixels);
    EXPECT_EQ(a.region, b.region);
}

TEST(TransitionStream, RunsAndAnswersComeThroughWholeHoweverTheBytesAreCut)
{
    const TransitionMessage shader = shaderRun(), cards = cardRun();
    const QByteArray stream = encodeTransitionMessage(shader) + encodeTransitionMessage({Kind::revealed, 7})
        + encodeTransitionMessage(cards);
    for (qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(1) << 30}) {
        TransitionStreamReader reader({Kind::shader, Kind::cards, Kind::revealed});
        const auto got = feed(reader, stream, piece);
        ASSERT_FALSE(reader.failed()) << reader.error().toStdString();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_FALSE(reader.midMessage());
        EXPECT_EQ(reader.wanted(), transitionStream::headerBytes);

        const TransitionMessage& s = got[0];
        EXPECT_EQ(s.kind, Kind::shader);
        EXPECT_EQ(s.run, 7u);
        EXPECT_EQ(s.below, shader.below);
        EXPECT_EQ(s.effect, 3u);
        EXPECT_EQ(s.duration, 500ms);
        ASSERT_EQ(s.layers.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(s.layers[i].frame, shader.layers[i].frame);
            EXPECT_EQ(s.layers[i].funnel, shader.layers[i].funnel);
            EXPECT_EQ(s.layers[i].seams, shader.layers[i].seams);
            expectSamePicture(s.layers[i].image, shader.layers[i].image);
        }
        EXPECT_EQ(got[1].kind, Kind::revealed);
        EXPECT_EQ(got[1].run, 7u);

        const TransitionMessage& c = got[2];
        EXPECT_EQ(c.kind, Kind::cards);
        EXPECT_EQ(c.run, 8u);
        EXPECT_EQ(c.duration, 550ms);
        ASSERT_TRUE(c.shuffle);
        EXPECT_EQ(c.shuffle->scale, 1.5);
        EXPECT_EQ(c.shuffle->scene.area, cards.shuffle->scene.area);
        EXPECT_EQ(c.shuffle->scene.slot, cards.shuffle->scene.slot);
        EXPECT_EQ(c.shuffle->scene.beneath, cards.shuffle->scene.beneath);
        ASSERT_EQ(c.shuffle->scene.incoming.size(), 1u);
        EXPECT_EQ(c.shuffle->scene.incoming[0].out, cards.shuffle->scene.incoming[0].out);
        ASSERT_EQ(c.shuffle->scene.leaving.size(), 1u);
        EXPECT_EQ(c.shuffle->scene.leaving[0].frame, cards.shuffle->scene.leaving[0].frame);
        EXPECT_EQ(c.shuffle->scene.leaving[0].piece, cards.shuffle->scene.leaving[0].piece);
        ASSERT_EQ(c.shuffle->captures.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            expectSamePicture(c.shuffle->captures[i], cards.shuffle->captures[i]);
    }

    // The helper's side of it.
    TransitionStreamReader program({Kind::hello, Kind::covered, Kind::done});
    const QByteArray said = encodeTransitionMessage({Kind::hello, 0, true}) + encodeTransitionMessage({Kind::covered, 7})
        + encodeTransitionMessage({Kind::done, 7});
    const auto answers = feed(program, said, 3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[0].gpu);
    EXPECT_EQ(answers[2].kind, Kind::done);
}

// A header of this kind and body length.
QByteArray header(char kind, std::uint32_t length)
{
    QByteArray out(1, kind);
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    return out;
}

TEST(TransitionStream, WhatItCannotTakeEndsTheConversationAndNothingIsReadPastTheBound)
{
    const auto reader = [] { return TransitionStreamReader({Kind::shader, Kind::cards, Kind::revealed}); };
    const QByteArray whole = encodeTransitionMessage(shaderRun());

    // Cut short: the stream ends inside the body, with no message and the rest still wanted.
    {
        auto r = reader();
        EXPECT_TRUE(feed(r, whole.left(whole.size() - 3), 4096).empty());
        EXPECT_TRUE(r.midMessage());
        EXPECT_EQ(r.wanted(), 3);
    }
    // A length over the run's bound fails at the header, before any of the body is asked for.
    {
        auto r = reader();
        feed(r, header('S', transitionStream::maxRunBytes + 1), 64);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.wanted(), 0);
        EXPECT_FALSE(r.midMessage());
    }
    // So do a fixed-size answer of another size, an unknown kind and a kind this side is not sent.
    for (const QByteArray& bad : {header('R', 5), header('Z', 4), header('H', 1) + QByteArray(1, 1)}) {
        auto r = reader();
        feed(r, bad, 64);
        EXPECT_TRUE(r.failed()) << bad.toHex().toStdString();
        EXPECT_EQ(r.wanted(), 0);
    }
    // More bytes than the message wants are refused, not kept.
    {
        auto r = reader();
        EXPECT_FALSE(r.take(whole.constData(), whole.size()));
        EXPECT_TRUE(r.failed());
    }
    // Bodies that lie: a picture over a shader run's bound, a card shuffle with a picture too few
    // for its cards, a hello neither yes nor no, bytes left over after a run.
    const QByteArray wide = [] {
        // The last picture written 1600 wide, then said to be 1601 wide with its pixels to match.
        TransitionMessage run = shaderRun();
        QByteArray bytes = encodeTransitionMessage(run);
        const qsizetype widthAt = bytes.size() - (2 * 4 + 4 * 8 + qsizetype(kMaxPictureSide) * 2 * 4);
        const std::uint32_t width = std::uint32_t(kMaxPictureSide) + 1;
        std::memcpy(bytes.data() + widthAt, &width, sizeof width);
        bytes.append(QByteArray(2 * 4, '\0'));
        const auto length = std::uint32_t(bytes.size() - transitionStream::headerBytes);
        std::memcpy(bytes.data() + 1, &length, sizeof length);
        return bytes;
    }();
    TransitionMessage fewer = cardRun();
    auto oneShort = std::make_shared<CardShuffle>(*fewer.shuffle);
    oneShort->captures.pop_back();
    fewer.shuffle = oneShort;
    QByteArray leftOver = encodeTransitionMessage(shaderRun());
    leftOver.append('x');
    const auto length = std::uint32_t(leftOver.size() - transitionStream::headerBytes);
    std::memcpy(leftOver.data() + 1, &length, sizeof length);
    for (const QByteArray& bad : {wide, encodeTransitionMessage(fewer), leftOver}) {
        auto r = reader();
        EXPECT_TRUE(feed(r, bad, 4096).empty());
        EXPECT_TRUE(r.failed());
        EXPECT_FALSE(r.midMessage());
    }
    TransitionStreamReader program({Kind::hello});
    feed(program, header('H', 1) + QByteArray(1, 2), 8);
    EXPECT_TRUE(program.failed());

    // What cannot be sent is not written: a null picture, a duration out of range.
    TransitionMessage empty = shaderRun();
    empty.layers.front().image = {};
    EXPECT_TRUE(encodeTransitionMessage(empty).isEmpty());
    TransitionMessage endless = cardRun();
    endless.duration = transitionStream::maxDuration + 1ms;
    EXPECT_TRUE(encodeTransitionMessage(endless).isEmpty());
}

} // namespace
} // namespace fw

// The adapters' encodings: PNG file, sixel, kitty chunks, tmux passthrough.
#include <gtest/gtest.h>

#include <png.h>
#include <sixel.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/adapt.h"

namespace {

// The sink handed to GrOut: ctx is a std::string that the test owns and must outlive the GrOut.
// Pieces are appended by length in the order they arrive, so the string ends up holding the whole
// byte stream.
void to_string(void *ctx, const char *s, size_t n) { ((std::string *)ctx)->append(s, n); }

// A frame with some ink: a border, a diagonal and a lone pixel; ink bytes of any value.
std::vector<unsigned char> test_frame(int w, int h)
{
    std::vector<unsigned char> f((size_t)w * h, 0);
    for (int x = 0; x < w; x++) f[x] = f[(size_t)(h - 1) * w + x] = 1;
    // The values 1, 7 and 255 check that any nonzero byte counts as ink. Later writes win, so the
    // top left corner ends as 255.
    for (int y = 0; y < h; y++) f[(size_t)y * w] = f[(size_t)y * w + w - 1] = 7;
    for (int i = 0; i < w && i < h; i++) f[(size_t)i * w + i] = 255;
    // At 37 x 23 this is row 11, column 12, just beside the diagonal; at 4 x 3 it lands on the
    // diagonal at row 1, column 1.
    f[(size_t)(h / 2) * w + w / 3] = 1;
    return f;
}

// Folds every ink value to 1, so that a frame can be compared with == against decoded pixels,
// which are 0 or 1.
std::vector<unsigned char> as01(const std::vector<unsigned char> &f)
{
    std::vector<unsigned char> o(f.size());
    for (size_t i = 0; i < f.size(); i++) o[i] = f[i] ? 1 : 0;
    return o;
}

TEST(GraphicsPng, WritesThePixelsAsABlackAndWhitePalette)
{
    char path[] = "/tmp/glymark-png-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const int w = 37, h = 23;
    auto frame = test_frame(w, h);
    ASSERT_TRUE(gr_png_write(path, frame.data(), w, h));

    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path));
    EXPECT_EQ(img.width, (png_uint_32)w);
    EXPECT_EQ(img.height, (png_uint_32)h);
    // These two checks describe the file as stored, so they must come before img.format is
    // overwritten below.
    EXPECT_TRUE(img.format & PNG_FORMAT_FLAG_COLORMAP);
    EXPECT_EQ(img.colormap_entries, 2u);
    // Asking for RGB makes libpng expand the palette. It has to be set before PNG_IMAGE_SIZE,
    // which depends on the format: 37 x 23 x 3 gives 2553 bytes.
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
    int wrong = 0;
    for (int i = 0; i < w * h; i++) {
        unsigned char want = frame[i] ? 255 : 0;
        for (int c = 0; c < 3; c++) wrong += rgb[(size_t)i * 3 + c] != want;
    }
    EXPECT_EQ(wrong, 0);
    unlink(path);

    EXPECT_FALSE(gr_png_write("/nonexistent-dir/graph.png", frame.data(), w, h));
}

TEST(GraphicsSixel, EncodesTwoColoursThatDecodeToTheFrame)
{
    // 14 rows are two full bands and two rows over, so a height rounded up to 18 would fail the
    // check on dh.
    const int w = 50, h = 14;               // not a whole number of six-row bands
    auto pix = as01(test_frame(w, h));
    std::string out;
    GrOut o = { to_string, &out, false };
    ASSERT_TRUE(gr_sixel_encode(pix.data(), w, h, &o));

    ASSERT_GE(out.size(), 20u);
    EXPECT_EQ(out.substr(0, 2), "\033P");
    EXPECT_NE(out.find("q\"1;1;50;14"), std::string::npos) << "raster attributes";
    EXPECT_NE(out.find("#0;2;0;0;0"), std::string::npos) << "background black";
    EXPECT_NE(out.find("#1;2;100;100;100"), std::string::npos) << "ink white";
    EXPECT_EQ(out.substr(out.size() - 2), "\033\\");

    unsigned char *dec = nullptr, *pal = nullptr;
    int dw = 0, dh = 0, ncolors = 0;
    ASSERT_EQ(sixel_decode_raw((unsigned char *)out.data(), (int)out.size(), &dec, &dw, &dh,
                               &pal, &ncolors, nullptr), SIXEL_OK);
    ASSERT_EQ(dw, w);
    ASSERT_EQ(dh, h);
    int wrong = 0;
    for (int i = 0; i < w * h; i++) {
        // dec holds palette indexes and pal three bytes per entry. Comparing colours rather than
        // indexes keeps the test independent of how the decoder numbers them.
        const unsigned char *c = pal + dec[i] * 3;
        bool white = c[0] == 255 && c[1] == 255 && c[2] == 255;
        bool black = c[0] == 0 && c[1] == 0 && c[2] == 0;
        wrong += pix[i] ? !white : !black;
    }
    EXPECT_EQ(wrong, 0);
    free(dec);
    free(pal);
}

// The base64 text of the chunks, and each chunk's keys.
struct Chunk { std::string keys, data; };
// Collects the chunks in stream order, skipping whatever lies between them; an unterminated last
// chunk is dropped. "\033_Gm=0;QQ==\033\\" gives keys "m=0" and data "QQ==".
std::vector<Chunk> split_apc(const std::string &s)
{
    std::vector<Chunk> out;
    size_t at = 0;
    while ((at = s.find("\033_G", at)) != std::string::npos) {
        size_t semi = s.find(';', at), end = s.find("\033\\", at);
        if (end == std::string::npos) break;
        // A chunk without data has no semicolon of its own, and the one found may belong to a
        // later chunk. Clamping to the end keeps the keys within this chunk.
        if (semi == std::string::npos || semi > end) semi = end;
        out.push_back({ s.substr(at + 3, semi - at - 3),
                        semi < end ? s.substr(semi + 1, end - semi - 1) : "" });
        at = end + 2;
    }
    return out;
}

std::string unbase64(const std::string &t)
{
    const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : t) {
        if (c == '=') break;
        // Expects only characters of the alphabet before the padding. For "TWFu", T is 19 and W is
        // 22, so v is 1238 with 12 bits; shifting off 4 leaves 77, 'M'. Bits already output stay
        // in v, and the mask drops them.
        v = v << 6 | (unsigned)abc.find(c);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += (char)((v >> bits) & 0xFF);
        }
    }
    return out;
}

// The pixels of a PNG held in memory, as 0 and 1; empty when it is no PNG of w x h.
std::vector<unsigned char> png_pixels(const std::string &data, int w, int h)
{
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data.data(), data.size())) return {};
    if ((int)img.width != w || (int)img.height != h) return {};
    img.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> g(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, g.data(), 0, nullptr)) return {};
    for (auto &v : g) v = v ? 1 : 0;
    return g;
}

// A frame that compresses badly: every pixel from a simple generator, so the PNG
// needs several chunks.
std::vector<unsigned char> noise(int w, int h)
{
    std::vector<unsigned char> f((size_t)w * h);
    unsigned x = 12345;
    for (auto &v : f) {
        x = x * 1103515245u + 12345u;
        // Bit 16 is used because the lowest bit of this generator merely alternates. The fixed
        // seed gives the same frame on every run.
        v = (x >> 16) & 1;
    }
    return f;
}

TEST(GraphicsKitty, APngInChunksOf4096WithNoAnswer)
{
    struct SizeCase { int w, h; bool noisy; size_t min_chunks; };
    // Even at one bit a pixel, the 300 x 200 noise takes 7500 bytes, or 10000 characters of
    // base64, so it cannot fit one chunk of 4096. The small frames cover the short pictures.
    const SizeCase cases[] = { { 300, 200, true, 2 }, { 64, 48, false, 1 }, { 4, 3, false, 1 } };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto pix = c.noisy ? noise(c.w, c.h) : as01(test_frame(c.w, c.h));
        std::string out;
        GrOut o = { to_string, &out, false };
        ASSERT_TRUE(gr_kitty_encode(pix.data(), c.w, c.h, 77, &o));
        auto chunks = split_apc(out);
        ASSERT_GE(chunks.size(), c.min_chunks);
        std::string first = std::string("a=T,f=100,i=77,C=1,q=2,m=") + (chunks.size() > 1 ? "1" : "0");
        EXPECT_EQ(chunks[0].keys, first);
        std::string text;
        for (size_t i = 0; i < chunks.size(); i++) {
            if (i > 0) {
                EXPECT_EQ(chunks[i].keys, i + 1 < chunks.size() ? "m=1,q=2" : "m=0,q=2");
            }
            // Every chunk but the last must be exactly full. As 4096 is a multiple of four, the
            // joined text decodes as one base64 stream.
            if (i + 1 < chunks.size()) {
                EXPECT_EQ(chunks[i].data.size(), 4096u);
            } else {
                EXPECT_GT(chunks[i].data.size(), 0u);
                EXPECT_LE(chunks[i].data.size(), 4096u);
            }
            text += chunks[i].data;
        }
        EXPECT_EQ(png_pixels(unbase64(text), c.w, c.h), pix);
    }

    std::string del;
    GrOut o = { to_string, &del, false };
    gr_kitty_delete(77, &o);
    EXPECT_EQ(del, "\033_Ga=d,d=I,i=77,q=2\033\\");
}

TEST(GraphicsTmux, EverySequenceWrappedWithItsEscapesDoubled)
{
    std::string out;
    GrOut o = { to_string, &out, true };
    gr_seq_begin(&o);
    gr_seq_put(&o, "\033[c", 3);
    gr_seq_put(&o, "\033_Gq\033\\", 6);
    gr_seq_end(&o);
    gr_plain(&o, "\033[H", 3);               // for tmux itself: as it is
    // Both puts share one wrapper, each inner escape appears twice, and the closing "\033\\" is
    // single. The gr_plain bytes follow outside it.
    EXPECT_EQ(out, "\033Ptmux;\033\033[c\033\033_Gq\033\033\\\033\\\033[H");

    // A kitty picture through tmux: each chunk its own passthrough, so none grows
    // past what tmux takes in one.
    std::vector<unsigned char> pix = noise(300, 200);
    out.clear();
    gr_kitty_encode(pix.data(), 300, 200, 5, &o);
    size_t wraps = 0, at = 0;
    while ((at = out.find("\033Ptmux;", at)) != std::string::npos) { wraps++; at += 7; }
    std::string plain;
    for (size_t i = 0; i < out.size(); i++) {   // undo the wrapping: the plain chunks
        if (out.compare(i, 7, "\033Ptmux;") == 0) { i += 6; continue; }
        // Both escapes are consumed together; otherwise the second one in "\033\033\\" would be
        // taken for the end of the wrapper.
        if (out[i] == '\033' && i + 1 < out.size() && out[i + 1] == '\033') { plain += '\033'; i++; continue; }
        if (out.compare(i, 2, "\033\\") == 0) { i++; continue; }
        plain += out[i];
    }
    std::string direct;
    GrOut d = { to_string, &direct, false };
    gr_kitty_encode(pix.data(), 300, 200, 5, &d);
    EXPECT_EQ(plain, direct);
    EXPECT_GT(wraps, 1u);
    // The unwrapped text can match even if several chunks share a wrapper, so the number of
    // wrappers is checked separately.
    EXPECT_EQ(wraps, split_apc(direct).size());

    // Sixel through tmux: one passthrough around the whole picture.
    out.clear();
    ASSERT_TRUE(gr_sixel_encode(pix.data(), 300, 200, &o));
    EXPECT_EQ(out.substr(0, 9), "\033Ptmux;\033\033");
    // The sixel's own terminator comes first with its escape doubled, then the one that closes the
    // passthrough.
    EXPECT_EQ(out.substr(out.size() - 5), "\033\033\\\033\\");
}

}   // namespace

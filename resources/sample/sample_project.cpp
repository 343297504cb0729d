// Writes the sample project the poster maker previews from before the subject's own photos are gathered:
// a whole project folder (manifest, settings and the tiles the renderer reads) of painted pictures of
// varied scenes and hues: beaches at sunset, mountains, meadows, forests, towns at dusk, night skies,
// people, still lifes, winter and autumn days. Enough photos for a balanced poster on the largest
// paper the maker recommends (50 × 70 cm). Every picture comes from its index alone, so each build
// writes the same bytes.
//
//     rirazovar_sample_project <project folder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <tbb/parallel_for.h>

#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"

namespace {

using namespace rirazovar;

constexpr int photoCount = 380;   // a balanced 50 × 70 cm poster places 340
constexpr std::int64_t side = 256;  // the tiles' side in pixels: enough for a preview, small to copy
constexpr int jpegQuality = 86;

// splitmix64: a small generator whose whole state is one number, so every picture has its own.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    double unit()
    {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    }
    double between(double low, double high) { return low + (high - low) * unit(); }
    int below(int count) { return std::min(count - 1, static_cast<int>(unit() * count)); }

private:
    std::uint64_t state_;
};

struct Colour {
    double r = 0, g = 0, b = 0;  // 0…1
};

Colour mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Hue, saturation and value, each 0…1.
Colour hsv(double h, double s, double v)
{
    h = (h - std::floor(h)) * 6.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// A square picture painted shape over shape, with soft (one pixel wide) edges.
class Canvas {
public:
    Canvas() : pixels_(static_cast<std::size_t>(side * side)) {}

    // Every row a blend from the top colour to the bottom one.
    void verticalGradient(Colour top, Colour bottom)
    {
        for (std::int64_t y = 0; y < side; ++y) {
            const Colour c = mix(top, bottom, static_cast<double>(y) / static_cast<double>(side - 1));
            for (std::int64_t x = 0; x < side; ++x)
                at(x, y) = c;
        }
    }

    // Below a ridge: for each column everything under height(x) (in pixels from the top), blended by
    // depth towards `deep`.
    template <typename Height>
    void ground(Height height, Colour near, Colour deep)
    {
        for (std::int64_t x = 0; x < side; ++x) {
            const double top = height(static_cast<double>(x));
            for (std::int64_t y = std::max<std::int64_t>(0, static_cast<std::int64_t>(top)); y < side; ++y) {
                const double cover = std::clamp(static_cast<double>(y) + 1.0 - top, 0.0, 1.0);
                const double depth = (static_cast<double>(y) - top) / static_cast<double>(side);
                blend(x, y, mix(near, deep, std::clamp(depth * 2.0, 0.0, 1.0)), cover);
            }
        }
    }

    void disc(double cx, double cy, double radius, Colour colour, double opacity = 1.0)
    {
        forBox(cx - radius, cy - radius, cx + radius, cy + radius, [&](std::int64_t x, std::int64_t y) {
            const double distance = std::hypot(static_cast<double>(x) + 0.5 - cx, static_cast<double>(y) + 0.5 - cy);
            blend(x, y, colour, std::clamp(radius - distance + 0.5, 0.0, 1.0) * opacity);
        });
    }

    void rectangle(double left, double top, double right, double bottom, Colour colour)
    {
        forBox(left, top, right, bottom, [&](std::int64_t x, std::int64_t y) {
            const double px = static_cast<double>(x), py = static_cast<double>(y);
            const double coverX = std::clamp(std::min(px + 1 - left, right - px), 0.0, 1.0);
            const double coverY = std::clamp(std::min(py + 1 - top, bottom - py), 0.0, 1.0);
            blend(x, y, colour, coverX * coverY);
        });
    }

    // A triangle standing on its base: apex (cx, top), base from cx - half to cx + half at `bottom`.
    void triangle(double cx, double top, double half, double bottom, Colour colour)
    {
        forBox(cx - half, top, cx + half, bottom, [&](std::int64_t x, std::int64_t y) {
            const double py = static_cast<double>(y) + 0.5;
            if (py < top || py > bottom)
                return;
            const double width = half * (py - top) / (bottom - top);
            const double inside = width - std::abs(static_cast<double>(x) + 0.5 - cx);
            blend(x, y, colour, std::clamp(inside + 0.5, 0.0, 1.0));
        });
    }

    // A little grain, as a real photo has.
    void grain(Random& random, double amount)
    {
        for (auto& c : pixels_) {
            const double n = (random.unit() - 0.5) * amount;
            c = {c.r + n, c.g + n, c.b + n};
        }
    }

    [[nodiscard]] PillowImage image() const
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(side * side * 3));
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            const Colour& c = pixels_[i];
            bytes[i * 3] = byte(c.r);
            bytes[i * 3 + 1] = byte(c.g);
            bytes[i * 3 + 2] = byte(c.b);
        }
        return PillowImage(side, side, 3, std::move(bytes));
    }

private:
    static std::uint8_t byte(double value)
    {
        return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
    }

    Colour& at(std::int64_t x, std::int64_t y) { return pixels_[static_cast<std::size_t>(y * side + x)]; }

    void blend(std::int64_t x, std::int64_t y, Colour colour, double cover)
    {
        if (cover <= 0)
            return;
        Colour& c = at(x, y);
        c = mix(c, colour, std::min(cover, 1.0));
    }

    template <typename Paint>
    void forBox(double left, double top, double right, double bottom, Paint paint)
    {
        const auto x0 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(left)), 0, side);
        const auto y0 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(top)), 0, side);
        const auto x1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(right)) + 1, 0, side);
        const auto y1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(bottom)) + 1, 0, side);
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t x = x0; x < x1; ++x)
                paint(x, y);
    }

    std::vector<Colour> pixels_;
};

constexpr double s = static_cast<double>(side);

// A rolling line across the picture: a few waves of random phase around a height.
struct Ridge {
    double base, amplitude, a, b, pa, pb;
    Ridge(Random& random, double base, double amplitude)
        : base(base), amplitude(amplitude), a(random.between(1.0, 3.0)), b(random.between(3.0, 7.0)),
          pa(random.between(0, 6.28)), pb(random.between(0, 6.28))
    {
    }
    double operator()(double x) const
    {
        const double t = x / s * 3.14159;
        return base + amplitude * (0.7 * std::sin(a * t + pa) + 0.3 * std::sin(b * t + pb));
    }
};

void beach(Canvas& c, Random& r, double hue)
{
    const double horizon = r.between(0.45, 0.6) * s;
    c.verticalGradient(hsv(hue + 0.6, 0.5, 0.55), hsv(hue + r.between(0.0, 0.08), 0.7, 1.0));
    const double sunX = r.between(0.25, 0.75) * s;
    c.disc(sunX, horizon - r.between(0.02, 0.12) * s, r.between(0.06, 0.1) * s, hsv(hue + 0.1, 0.4, 1.0));
    c.ground([&](double) { return horizon; }, hsv(hue + 0.55, 0.6, 0.55), hsv(hue + 0.6, 0.7, 0.3));
    for (int i = 0; i < 6; ++i)
        c.rectangle(sunX - (12.0 - i) * s / 256, horizon + 4 + i * 9, sunX + (12.0 - i) * s / 256, horizon + 7 + i * 9,
                    hsv(hue + 0.1, 0.5, 0.95));
    const Ridge sand(r, s * 0.86, s * 0.04);
    c.ground(sand, hsv(0.11, 0.35, 0.92), hsv(0.09, 0.45, 0.75));
}

void mountains(Canvas& c, Random& r, double hue)
{
    c.verticalGradient(hsv(hue + 0.58, 0.55, 0.85), hsv(hue + 0.55, 0.2, 1.0));
    for (int layer = 0; layer < 3; ++layer) {
        const Ridge ridge(r, s * (0.35 + 0.15 * layer), s * (0.14 - 0.03 * layer));
        const double v = 0.75 - 0.2 * layer;
        c.ground(ridge, hsv(hue + 0.6 - 0.05 * layer, 0.35 + 0.1 * layer, v), hsv(hue + 0.62, 0.5, v * 0.6));
    }
    const Ridge lake(r, s * 0.84, s * 0.01);
    c.ground(lake, hsv(hue + 0.55, 0.5, 0.8), hsv(hue + 0.58, 0.6, 0.5));
}

void meadow(Canvas& c, Random& r, double hue)
{
    c.verticalGradient(hsv(0.58, 0.45, 0.95), hsv(0.55, 0.15, 1.0));
    c.disc(r.between(0.1, 0.9) * s, r.between(0.08, 0.2) * s, s * 0.07, hsv(0.14, 0.3, 1.0));
    const Ridge hill(r, s * 0.5, s * 0.06);
    c.ground(hill, hsv(0.25 + r.between(-0.04, 0.04), 0.65, 0.75), hsv(0.3, 0.75, 0.45));
    for (int i = 0; i < 70; ++i) {
        const double y = r.between(0.58, 1.0) * s;
        const double size = 1.5 + 4.0 * (y / s - 0.55);
        c.disc(r.unit() * s, y, size, hsv(hue + r.between(-0.06, 0.06), 0.8, 1.0));
    }
}

void forest(Canvas& c, Random& r, double hue)
{
    c.verticalGradient(hsv(hue + 0.5, 0.3, 0.95), hsv(hue + 0.45, 0.15, 0.9));
    const Ridge floor(r, s * 0.78, s * 0.03);
    c.ground(floor, hsv(0.1 + r.between(0, 0.05), 0.5, 0.5), hsv(0.08, 0.6, 0.3));
    for (int i = 0; i < 14; ++i) {
        const double x = r.unit() * s, bottom = r.between(0.7, 0.95) * s, height = r.between(0.35, 0.6) * s;
        c.rectangle(x - 3, bottom - 12, x + 3, bottom + 6, hsv(0.07, 0.6, 0.3));
        c.triangle(x, bottom - height, height * 0.3, bottom - 8, hsv(0.3 + r.between(-0.06, 0.05), 0.7, r.between(0.3, 0.6)));
    }
}

void town(Canvas& c, Random& r, double hue)
{
    c.verticalGradient(hsv(hue + 0.66, 0.7, 0.25), hsv(hue + 0.02, 0.6, 0.85));
    double x = -r.between(0, 20);
    while (x < s) {
        const double width = r.between(0.1, 0.2) * s, top = r.between(0.3, 0.65) * s;
        const Colour wall = hsv(hue + 0.65, 0.4, r.between(0.12, 0.25));
        c.rectangle(x, top, x + width - 2, s, wall);
        for (double wy = top + 8; wy < s - 10; wy += 14)
            for (double wx = x + 5; wx < x + width - 10; wx += 11)
                if (r.unit() < 0.55)
                    c.rectangle(wx, wy, wx + 5, wy + 7, hsv(0.12 + r.between(-0.03, 0.03), 0.6, 1.0));
        x += width;
    }
}

void night(Canvas& c, Random& r, double hue)
{
    c.verticalGradient(hsv(hue + 0.65, 0.8, 0.12), hsv(hue + 0.62, 0.6, 0.4));
    for (int i = 0; i < 90; ++i)
        c.disc(r.unit() * s, r.unit() * s * 0.7, r.between(0.5, 1.4), hsv(0.15, 0.1, 1.0), r.between(0.5, 1.0));
    const double mx = r.between(0.2, 0.8) * s, my = r.between(0.15, 0.35) * s, radius = r.between(0.07, 0.11) * s;
    c.disc(mx, my, radius * 2.2, hsv(0.14, 0.2, 0.6), 0.15);
    c.disc(mx, my, radius, hsv(0.14, 0.15, 1.0));
    const Ridge hills(r, s * 0.78, s * 0.06);
    c.ground(hills, hsv(hue + 0.66, 0.5, 0.08), hsv(hue + 0.66, 0.5, 0.04));
}

void portrait(Canvas& c, Random& r, double hue)
{
    c.verticalGradient(hsv(hue, 0.35, 0.9), hsv(hue + 0.05, 0.5, 0.7));
    const double cx = r.between(0.4, 0.6) * s, cy = r.between(0.38, 0.48) * s, head = r.between(0.15, 0.19) * s;
    const Colour skin = hsv(r.between(0.05, 0.09), r.between(0.25, 0.55), r.between(0.45, 0.95));
    const Colour hair = hsv(r.between(0.05, 0.12), r.between(0.3, 0.8), r.between(0.12, 0.7));
    c.disc(cx, s * 1.05, s * 0.42, hsv(hue + 0.5, 0.6, 0.55));  // shoulders
    c.rectangle(cx - head * 0.35, cy + head * 0.6, cx + head * 0.35, cy + head * 1.5, skin);
    c.disc(cx, cy - head * 0.15, head * 1.08, hair);
    c.disc(cx, cy, head, skin);
    c.disc(cx - head * 0.35, cy - head * 0.1, head * 0.09, hsv(0, 0, 0.15));
    c.disc(cx + head * 0.35, cy - head * 0.1, head * 0.09, hsv(0, 0, 0.15));
    c.rectangle(cx - head * 0.3, cy + head * 0.42, cx + head * 0.3, cy + head * 0.5, hsv(0.98, 0.5, 0.6));
}

void stillLife(Canvas& c, Random& r, double hue)
{
    c.verticalGradient(hsv(hue + 0.5, 0.2, 0.85), hsv(hue + 0.5, 0.25, 0.7));
    c.rectangle(0, s * 0.68, s, s, hsv(0.08, 0.5, 0.55));
    c.rectangle(s * 0.38, s * 0.28, s * 0.6, s * 0.7, hsv(hue + 0.5, 0.5, 0.6));  // vase
    c.disc(s * 0.49, s * 0.28, s * 0.11, hsv(hue + 0.5, 0.5, 0.6));
    for (int i = 0; i < 6; ++i)
        c.disc(r.between(0.15, 0.85) * s, r.between(0.66, 0.8) * s, r.between(0.05, 0.08) * s,
               hsv(hue + r.between(-0.08, 0.08), 0.8, r.between(0.7, 1.0)));
    for (int i = 0; i < 5; ++i)
        c.disc(s * 0.49 + r.between(-0.12, 0.12) * s, s * r.between(0.1, 0.22), s * 0.05, hsv(hue + 0.9, 0.6, 0.95));
}

void winter(Canvas& c, Random& r, double hue)
{
    c.verticalGradient(hsv(hue + 0.58, 0.25, 0.8), hsv(hue + 0.6, 0.08, 0.97));
    const Ridge snow(r, s * 0.62, s * 0.05);
    c.ground(snow, hsv(0.6, 0.04, 0.98), hsv(0.6, 0.1, 0.85));
    for (int i = 0; i < 7; ++i) {
        const double x = r.unit() * s, bottom = r.between(0.66, 0.9) * s, height = r.between(0.2, 0.4) * s;
        c.triangle(x, bottom - height, height * 0.28, bottom, hsv(0.38, 0.5, r.between(0.15, 0.3)));
    }
    for (int i = 0; i < 60; ++i)
        c.disc(r.unit() * s, r.unit() * s, r.between(0.8, 1.8), hsv(0, 0, 1.0), 0.8);
}

void autumn(Canvas& c, Random& r, double hue)
{
    c.verticalGradient(hsv(0.57, 0.4, 0.9), hsv(0.1, 0.15, 0.95));
    const Ridge field(r, s * 0.72, s * 0.03);
    c.ground(field, hsv(0.09, 0.6, 0.6), hsv(0.07, 0.7, 0.4));
    for (int i = 0; i < 8; ++i) {
        const double x = r.unit() * s, bottom = r.between(0.72, 0.9) * s, crown = r.between(0.1, 0.16) * s;
        c.rectangle(x - 3, bottom - crown * 1.6, x + 3, bottom, hsv(0.07, 0.6, 0.3));
        for (int leaf = 0; leaf < 4; ++leaf)
            c.disc(x + r.between(-0.6, 0.6) * crown, bottom - crown * 1.8 + r.between(-0.5, 0.5) * crown, crown * 0.7,
                   hsv(hue * 0.12 + r.between(0.0, 0.06), 0.85, r.between(0.7, 0.95)));
    }
}

using Scene = void (*)(Canvas&, Random&, double);
constexpr std::array<Scene, 10> scenes{beach, mountains, meadow, forest, town, night, portrait, stillLife, winter, autumn};

PillowImage paint(int index)
{
    Random random(static_cast<std::uint64_t>(index) + 1);
    Canvas canvas;
    // The scenes take turns; the hue of each picture wanders around the colour wheel.
    const double hue = std::fmod(static_cast<double>(index) * 0.6180339887, 1.0);
    scenes[static_cast<std::size_t>(index) % scenes.size()](canvas, random, hue);
    canvas.grain(random, 0.03);
    return canvas.image();
}

std::string photoID(int index)
{
    char text[32];
    std::snprintf(text, sizeof text, "wrenna-%03d", index);
    return text;
}

// One manifest record: when the picture was taken (spread over ten years), its score and colour.
JSON record(int index, const PillowImage& image)
{
    Random random(static_cast<std::uint64_t>(index) * 7 + 3);
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:00", 2015 + index % 10, 1 + random.below(12),
                  1 + random.below(28), 8 + random.below(12), random.below(60));
    std::array<double, 3> sum{};
    const auto pixels = image.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        sum[i % 3] += pixels[i];
    const double count = static_cast<double>(pixels.size() / 3);
    return JSON::object({
        {"id", photoID(index)},
        {"date", std::string(date)},
        {"score", JSON::fromDouble(std::round(random.between(0.4, 1.0) * 1000.0) / 1000.0)},
        {"favorite", random.unit() < 0.2},
        {"color", JSON::array({JSON::fromInt(std::lround(sum[0] / count)), JSON::fromInt(std::lround(sum[1] / count)),
                               JSON::fromInt(std::lround(sum[2] / count))})},
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <project folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data" / "tiles");

        std::vector<JSON> photos(photoCount);
        tbb::parallel_for(0, photoCount, [&](int index) {
            const auto image = paint(index);
            ImageFiles::save(image, root / "data" / "tiles" / (photoID(index) + ".jpg"), jpegQuality);
            photos[static_cast<std::size_t>(index)] = record(index, image);
        });

        JSON::Array list(photos.begin(), photos.end());
        JSON::object({{"person", "Wrenna"}, {"photos", JSON(std::move(list))}})
            .writePythonFile(root / "data" / "manifest.json");
        JSON::object({
            {"display_name", "Wrenna"},
            {"occasion", "30"},
            {"caption", "Celebrating 30 years of Wrenna"},
            {"footer", ""},
            {"typography", "studio"},
            {"show", JSON::object()},
        }).writePythonFile(root / "data" / "project.json");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rirazovar_sample_project: %s\n", error.what());
        return 1;
    }
    return 0;
}

// Reading and writing a project manifest of realistic size (about 5 MB, some ten thousand photo records).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "engine/core/json.h"

namespace {

using rirazovar::JSON;

JSON manifest()
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    JSON::Array photos;
    const char* places[] = {"Zürich", "Ålesund", "Kraków", "São Paulo", "Brighton", "東京"};
    while (true) {
        const std::size_t k = photos.size();
        char id[40];
        std::snprintf(id, sizeof id, "%08zX-4A1B-4C2D-8E3F-%012zX", k * 7919, k);
        JSON::Array faces;
        for (int f = 0; f < static_cast<int>(k % 3); ++f)
            faces.push_back(JSON::object({{"person", JSON::fromInt(static_cast<std::int64_t>(k % 17))},
                                          {"box", JSON::array({unit(random), unit(random), unit(random), unit(random)})}}));
        photos.push_back(JSON::object({
            {"id", id},
            {"date", "2024-06-0" + std::to_string(1 + k % 9) + "T12:34:56+02:00"},
            {"width", JSON::fromInt(4032)},
            {"height", JSON::fromInt(3024)},
            {"score", JSON::fromDouble(unit(random))},
            {"favorite", k % 5 == 0},
            {"place", places[k % 6]},
            {"preview", std::string("resources/derivatives/") + id[0] + "/" + id + "_1_105_c.jpeg"},
            {"faces", JSON(std::move(faces))},
            {"caption", k % 4 == 0 ? JSON("Sommer am See \xE2\x80\x93 \"Tag\" " + std::to_string(k)) : JSON()},
        }));
        if (photos.size() == 12000)
            break;
    }
    return JSON::object({{"version", JSON::fromInt(3)}, {"display_name", "Ånna"}, {"photos", JSON(std::move(photos))}});
}

const JSON& document()
{
    static const JSON value = manifest();
    return value;
}

void parseFileText(benchmark::State& state)
{
    const std::string text = document().pythonFileText();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSON::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void writeText(benchmark::State& state, std::string (JSON::*form)() const)
{
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = (document().*form)();
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void writeFileText(benchmark::State& state) { writeText(state, &JSON::pythonFileText); }
void writeCanonicalText(benchmark::State& state) { writeText(state, &JSON::pythonCanonicalText); }

BENCHMARK(parseFileText)->Unit(benchmark::kMillisecond);
BENCHMARK(writeFileText)->Unit(benchmark::kMillisecond);
BENCHMARK(writeCanonicalText)->Unit(benchmark::kMillisecond);

}  // namespace

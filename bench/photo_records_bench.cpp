// Folding the rows of a photo query into photo records: one pass over every photo of a large subject,
// each new photo touching the disk only for its preview and original lookups.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/photos/photos_library.h"

namespace rirazovar {
namespace {

// An empty library folder of its own with a database holding the one table opening looks at.
std::filesystem::path benchLibrary()
{
    static const std::filesystem::path library = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "rirazovar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        const auto path = std::filesystem::path(pattern) / "Bench.photoslibrary";
        std::filesystem::create_directories(path / "database");
        const auto database = SQLiteDatabase::openWritable(path / "database" / "Photos.sqlite", 20);
        (void)database.query("CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY)");
        return path;
    }();
    return library;
}

// Rows of `photos` photos with two faces each, as the photo queries return them.
std::vector<SQLiteRow> rows(int photos)
{
    std::vector<SQLiteRow> made;
    for (int p = 0; p < photos; ++p) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08X-0000-4000-8000-%012X", p, p);
        for (int face = 0; face < 2; ++face) {
            SQLiteRow row;
            row.values = {{"uuid", SQLiteValue::text(uuid)},
                          {"directory", SQLiteValue::text(std::string(1, uuid[0]))},
                          {"filename", SQLiteValue::text(std::string(uuid) + ".jpeg")},
                          {"width", SQLiteValue::integer(4032)},
                          {"height", SQLiteValue::integer(3024)},
                          {"edited", SQLiteValue::integer(0)},
                          {"created", SQLiteValue::real(600000000.0 + p * 37.25)},
                          {"favorite", SQLiteValue::integer(p % 7 == 0)},
                          {"cx", SQLiteValue::real(0.3 + 0.4 * face)},
                          {"cy", SQLiteValue::real(0.6)},
                          {"face_size", SQLiteValue::real(0.08)},
                          {"face_quality", SQLiteValue::real(0.55)},
                          {"face_width", SQLiteValue::integer(4032)},
                          {"face_height", SQLiteValue::integer(3024)},
                          {"aesthetic", SQLiteValue::real(0.61)},
                          {"blur", SQLiteValue::real(0.9)},
                          {"exposure_apple", SQLiteValue::real(0.8)},
                          {"face_blur", SQLiteValue::real(0.4)},
                          {"left_closed", SQLiteValue::integer(0)},
                          {"right_closed", SQLiteValue::integer(0)},
                          {"yaw", SQLiteValue::real(0.2)},
                          {"smile", SQLiteValue::integer(face)}};
            made.push_back(std::move(row));
        }
    }
    return made;
}

void FoldPhotoRecords(benchmark::State& state)
{
    const auto library = PhotosLibrary::open(benchLibrary());
    const auto input = rows(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(library.records(input));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FoldPhotoRecords)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void DateText(benchmark::State& state)
{
    double t = 600000000.123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PhotosLibrary::isoDate(t, -14400));
        t += 1.5;
    }
}
BENCHMARK(DateText);

}  // namespace
}  // namespace rirazovar

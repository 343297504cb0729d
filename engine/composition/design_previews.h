#pragma once
// A project shown in its design ideas: the six designs of the project, its current layout turned for a
// design's orientation, and a small preview picture of every design, drawn in parallel by the poster
// compositor from the project's current arrangement and its prepared tiles (data/tiles/<id>.jpg). No
// photo is chosen anew, so each preview shows the poster the design would give.
//
// A value bound to a project folder and the assets folder; nothing outlives a call.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/composition/poster_design.h"
#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"
#include "engine/project/poster_tables.h"
#include "engine/project/project_store.h"

namespace rirazovar {

class DesignPreviews {
public:
    struct Preview {
        std::int64_t index = 0;  // the design's position in the list given to render
        PosterDesign design;
        PillowImage image;       // at the page size of the design's orientation
        double seconds = 0;      // from the start of the render call until this preview was finished
    };

    // Called once per finished preview, from worker threads, possibly from several at once.
    using Ready = std::function<void(const Preview&)>;

    // The tiles of one page, each decoded and resized once: the picture or the failure of each, by
    // photo id and size. Shared by the parallel jobs of a render.
    class TileCache {
    public:
        using Outcome = std::variant<PillowImage, std::exception_ptr>;

        // "<id> <width>x<height>": "A 24x24".
        [[nodiscard]] static std::string key(std::string_view id, std::int64_t width, std::int64_t height);

        void store(const std::string& key, Outcome outcome);
        // The stored picture; a stored failure is thrown again, and a tile never stored (another size,
        // another id) throws EngineError "Photo <id> is missing.".
        [[nodiscard]] PillowImage image(std::string_view id, std::int64_t width, std::int64_t height) const;

    private:
        mutable std::mutex lock_;
        std::unordered_map<std::string, Outcome> items_;
    };

    // What renders keep for later ones, so that another colour or lettering on a kept layout draws no
    // mask and decodes no tile again: the latest occasion masks, and tiles at the sizes they were drawn,
    // each tile known by its file, the file's stamp (a changed file is read again) and the size. Shared
    // by renders running at once. Bounded: the least recently used go first once there are more than
    // `masks` masks or `tileBytes` bytes of tiles.
    class Memory {
    public:
        explicit Memory(std::int64_t tileBytes = std::int64_t{96} << 20, std::size_t masks = 4);

        [[nodiscard]] std::optional<PillowImage> mask(const std::string& key);
        void keepMask(const std::string& key, const PillowImage& mask);
        [[nodiscard]] std::optional<PillowImage> tile(const std::string& key);
        void keepTile(const std::string& key, const PillowImage& tile);

        // The bytes of the tiles kept now.
        [[nodiscard]] std::int64_t tileBytes() const;

    private:
        struct Entries {
            std::list<std::pair<std::string, PillowImage>> order;  // most recently used first
            std::unordered_map<std::string, decltype(order)::iterator> byKey;
            std::int64_t bytes = 0;
        };
        static std::optional<PillowImage> find(Entries& entries, const std::string& key);
        static void keep(Entries& entries, const std::string& key, const PillowImage& image);
        static void trim(Entries& entries, std::int64_t bytes, std::size_t count);

        mutable std::mutex lock_;
        std::int64_t tileLimit_;
        std::size_t maskLimit_;
        Entries masks_;
        Entries tiles_;
    };

    DesignPreviews(ProjectStore store, std::filesystem::path assets, std::shared_ptr<Memory> memory = nullptr);

    ProjectStore store;
    // The application's assets folder: fonts, colour profiles, the proof table.
    std::filesystem::path assets;
    // Kept between renders when set; every render starts afresh without.
    std::shared_ptr<Memory> memory;

    // The six design ideas of the project, from its current layout, manifest and settings. Throws the
    // errors of the poster text and of the print proof.
    [[nodiscard]] std::vector<PosterDesign> designs(const JSON& layout, const JSON& manifest, const JSON& settings) const;

    // The layout turned for the design's orientation with the photos not removed; unchanged when it has
    // that orientation. Throws the errors of data/removed.json and of the reflow.
    [[nodiscard]] JSON layout(const PosterDesign& design, const JSON& layout, const JSON& manifest) const;

    // Draws every design at a page whose longer side is longEdge pixels and hands each preview to ready
    // as soon as it is finished; returns them in design order once all are done. One page is prepared
    // per orientation in use, landscape first, and shared by the designs of that orientation. What
    // fails before any design is drawn (poster text, fonts, removed photos, the reflow, a tile whose
    // photo is missing, the mask or fills of a page) is thrown before ready is called; a failing design
    // lets the others finish and its error is thrown after all, the first to fail winning.
    [[nodiscard]] std::vector<Preview> render(const std::vector<PosterDesign>& designs, const JSON& layout,
                                              const JSON& manifest, const JSON& settings, std::int64_t longEdge,
                                              const Ready& ready) const;

    // The orientations whose pages a render of the designs prepares: false (landscape) before true.
    [[nodiscard]] static std::vector<bool> pageOrientations(const std::vector<PosterDesign>& designs);
    // The size of a page whose longer side is longEdge for a layout canvas, each side rounded to the
    // nearest integer, halves away from zero.
    [[nodiscard]] static Engine::Size pageSize(Engine::Size canvas, std::int64_t longEdge);
};

}  // namespace rirazovar

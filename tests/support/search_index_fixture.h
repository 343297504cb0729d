#pragma once
// A synthetic search index of a library, the database/search/psi.sqlite that Photos keeps beside its
// database: groups (places, people, scenes …) with the photos they hold, the photos' UUIDs stored as two
// 64-bit integers in any of the four byte layouts, and collections. Tables and columns as Photos declares
// them, any of them can be left out.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rirazovar::testing {

class SearchIndexFixture {
public:
    struct Group {
        std::int64_t category = 1500;  // a scene
        std::string content{};
        std::optional<std::string> normalized{};  // the content with ASCII letters lowered when absent
        std::vector<std::string> assets{};        // photo UUIDs
    };
    struct Collection {
        std::string uuid{};
        std::string title{};
        std::string subtitle{};
        double start = 0.0, end = 0.0;
        std::int64_t type = 0;
    };

    // "bigEndian", "littleEndian", "swappedBigEndian" or "swappedLittleEndian".
    std::string encoding = "bigEndian";
    // Columns ("assets.uuid_1") and whole tables ("ga") left out.
    std::set<std::string> omitted;

    // Each gives the row id of what it adds; a photo is one asset row however often it is named.
    std::int64_t add(Group group);
    std::int64_t add(Collection collection);
    std::int64_t addAsset(const std::string& uuid);

    // Writes <library>/database/search/psi.sqlite and gives its path.
    std::filesystem::path write(const std::filesystem::path& library) const;

    // The two stored integers (uuid_0, uuid_1) of a UUID text in a layout.
    [[nodiscard]] static std::pair<std::int64_t, std::int64_t> halves(const std::string& uuid,
                                                                      const std::string& encoding);

private:
    std::vector<std::string> assets_;
    std::map<std::string, std::int64_t> assetRows_;
    std::vector<Group> groups_;
    std::vector<Collection> collections_;
};

}  // namespace rirazovar::testing

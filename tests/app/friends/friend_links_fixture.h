#pragma once
// What the upload links' tests share: the keyring as an in-memory store, the drops service on the
// loopback shop (under "/shop/drops"), upload links with their keys and the drop files friends would
// send through them, and a real session on a project of the test's own.
#include <QTest>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/friends/friend_link.h"
#include "app/friends/friend_link_store.h"
#include "app/friends/friend_links_model.h"
#include "engine/core/file_contents.h"
#include "engine/core/private_temporary.h"
#include "engine/sharing/secret_store.h"
#include "tests/app/ordering/shop_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/app/studio/manual_timers.h"
#include "tests/engine/sharing/drop_fixture.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar::testing {

// The keyring is an in-memory store while the value lives (never the user's), then the Secret Service.
class MemoryKeyring {
public:
    MemoryKeyring() { SecretStore::setCurrent(store); }
    ~MemoryKeyring() { SecretStore::setCurrent(nullptr); }
    MemoryKeyring(const MemoryKeyring&) = delete;
    MemoryKeyring& operator=(const MemoryKeyring&) = delete;

    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();

    // The accounts of the links' items.
    [[nodiscard]] std::vector<std::string> linkAccounts() const { return store->accounts(friendLinksService); }
};

// The bytes of a JPEG photo of its own picture for every key.
inline std::vector<std::uint8_t> jpegBytes(std::int64_t key)
{
    const TemporaryFolder folder;
    const std::filesystem::path file = folder / "photo.jpg";
    writeJpeg(file, sceneImage(key, 120, 90));
    return fileContents(file);
}

using LinkTime = FriendLink::Time;

// One upload link: its key and ids, the record this computer keeps, and the files friends sent through
// it as the loopback service lists and serves them.
class ServedLink {
public:
    ServedLink(LoopbackServer& server, std::string projectID, LinkTime created, std::string title = "Photos for Anna")
        : server_(server)
    {
        record = FriendLink{drop.dropText(), std::move(projectID), drop.key.raw(), "owner-" + drop.dropText(),
                            std::move(title), "2030-05-08T12:00:00Z",
                            std::chrono::floor<std::chrono::microseconds>(created)};
        list();
    }

    DropLinkFixture drop;
    FriendLink record;

    // Serves a file and lists it; its id. The content is encrypted for the link unless `damage` spoils
    // the recipe.
    std::string add(const std::string& name, const std::vector<std::uint8_t>& content,
                    const std::function<void(DropFileRecipe&)>& damage = {}, const std::string& kind = "photo")
    {
        const DropId id = randomId();
        DropFileRecipe recipe = drop.recipe(id, 4096);
        recipe.name = name;
        recipe.type = kind == "video" ? "video/mp4" : "image/jpeg";
        recipe.modified = 1714566605000;
        if (damage)
            damage(recipe);
        const std::vector<std::uint8_t> file = dropFile(recipe, content);
        const std::string text = idText(id);
        server_.answer("GET", "/blobs/" + text, LoopbackServer::Answer::file(file, true));
        server_.answer("DELETE", filePath(text), LoopbackServer::Answer::json(JSON::object()));
        listed_.push_back(JSON::object({{"file_id", text},
                                        {"kind", kind},
                                        {"size_bytes", static_cast<std::int64_t>(file.size())},
                                        {"uploaded_at", "2024-05-01T10:00:00Z"},
                                        {"url", server_.origin() + "/blobs/" + text}}));
        list();
        return text;
    }

    // The listing as the service answers it now.
    void list(bool open = true, std::int64_t photos = -1, std::int64_t videos = 0)
    {
        const std::int64_t counted = photos >= 0 ? photos : static_cast<std::int64_t>(listed_.size());
        server_.answer("GET", listPath(),
                       LoopbackServer::Answer::json(JSON::object({{"open", open},
                                                                  {"expires_at", record.expiresAt},
                                                                  {"received", JSON::object({{"photos", counted},
                                                                                             {"videos", videos}})},
                                                                  {"files", JSON(listed_)}})));
        server_.answer("DELETE", "/shop/drops/" + record.dropID, LoopbackServer::Answer::json(JSON::object()));
    }
    // The files are no longer listed, as after their deletion.
    void unlist(const std::vector<std::string>& fileIDs)
    {
        std::erase_if(listed_, [&](const JSON& entry) {
            const auto id = entry.find("file_id")->asString();
            return std::find(fileIDs.begin(), fileIDs.end(), *id) != fileIDs.end();
        });
        list();
    }
    // The service no longer knows the link.
    void vanish()
    {
        server_.answer("GET", listPath(),
                       LoopbackServer::Answer::json(JSON::object({{"error", "not_found"}, {"message", "Gone."}}), 404));
    }

    [[nodiscard]] std::string listPath() const { return "/shop/drops/" + record.dropID + "/files"; }
    [[nodiscard]] std::string filePath(const std::string& fileID) const
    {
        return "/shop/drops/" + record.dropID + "/files/" + fileID;
    }
    // The files deleted on the service so far, in the order asked.
    [[nodiscard]] std::vector<std::string> deleted() const
    {
        std::vector<std::string> ids;
        const std::string prefix = "/shop/drops/" + record.dropID + "/files/";
        for (const LoopbackServer::Request& request : server_.requests())
            if (request.method == "DELETE" && request.path.starts_with(prefix))
                ids.push_back(request.path.substr(prefix.size()));
        return ids;
    }
    [[nodiscard]] std::size_t listings() const { return server_.requests(listPath()).size(); }
    [[nodiscard]] std::size_t downloads(const std::string& fileID) const
    {
        return server_.requests("/blobs/" + fileID).size();
    }

private:
    LoopbackServer& server_;
    JSON::Array listed_;
};

// A home, a keyring and a drops service of the test's own, and a real session on a project.
struct LinksWorld {
    TemporaryHome home;
    MemoryKeyring keyring;
    LoopbackShop shop;
    SessionProject project;
    FakeActions engine;
    StudioSession session{project.root(), engine.call()};
    ManualTimers timers;
    LinkTime now = std::chrono::system_clock::now();

    [[nodiscard]] std::string projectID() const { return friendLinkProjectID(project.root()); }
    [[nodiscard]] FriendLinksModel::Surroundings surroundings(std::size_t importBatch = Uploads::maxFilesAtOnce)
    {
        return FriendLinksModel::Surroundings{timers.source(), [this] { return now; }, importBatch};
    }
    // A link of this project made `age` ago, kept in the keyring.
    std::unique_ptr<ServedLink> storedLink(std::chrono::seconds age, std::string title = "Photos for Anna")
    {
        auto link = std::make_unique<ServedLink>(shop.server, projectID(), now - age, std::move(title));
        storeLink(link->record);
        return link;
    }
    // The folder a link's files are decrypted into.
    [[nodiscard]] static std::filesystem::path dropFolder(const ServedLink& link)
    {
        return privateTemporaryFolder() / (std::string(FriendLinksModel::folderPrefix) + link.record.dropID);
    }
};

}  // namespace rirazovar::testing

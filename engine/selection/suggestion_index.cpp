#include "engine/selection/suggestion_index.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include <tbb/parallel_for.h>

#include "engine/core/confined_path.h"
#include "engine/core/file_replacement.h"
#include "engine/core/file_stamp.h"
#include "engine/core/photo_id.h"
#include "engine/core/sha256.h"
#include "engine/selection/feature_print.h"

namespace rirazovar {
namespace {

static_assert(std::endian::native == std::endian::little, "vector files hold little-endian floats");

// A valid vector has exactly the model's length and no NaN or infinity (all exponent bits set).
bool isValid(const SuggestionIndex::Vector& vector)
{
    if (vector.size() != SuggestionIndex::vectorLength)
        return false;
    for (const float value : vector)
        if ((std::bit_cast<std::uint32_t>(value) & 0x7F800000U) == 0x7F800000U)
            return false;
    return true;
}

void createSimilarityFolder(const std::filesystem::path& data)
{
    // A folder that cannot be made only means the vectors are not stored: they are still served.
    std::error_code ignored;
    std::filesystem::create_directories(data / "similarity", ignored);
}

constexpr std::uint8_t magic[] = {0x93, 'N', 'U', 'M', 'P', 'Y'};

}  // namespace

const std::string SuggestionIndex::model(FeaturePrint::model);

SuggestionIndex::SuggestionIndex(std::filesystem::path data) : data_(std::move(data)) {}

SuggestionIndex::~SuggestionIndex()
{
    if (job_.joinable())
        job_.join();
}

SuggestionIndex::Vector SuggestionIndex::featurePrint(const std::filesystem::path& image)
{
    return FeaturePrint::ofFile(image);
}

JSON SuggestionIndex::statusLocked() const
{
    return JSON::object({{"busy", state_.busy},
                         {"done", JSON::fromInt(state_.done)},
                         {"total", JSON::fromInt(state_.total)},
                         {"error", state_.error ? JSON(*state_.error) : JSON()}});
}

JSON SuggestionIndex::status() const
{
    const std::lock_guard guard(lock_);
    return statusLocked();
}

std::optional<std::pair<std::string, std::filesystem::path>> SuggestionIndex::cacheKey(std::string_view id) const
{
    // The id names a file: only a single safe component inside the previews folder has a preview.
    const auto preview = confinedPath(data_ / "previews", std::string(id) + ".jpg");
    if (!preview)
        return std::nullopt;
    const auto stamp = fileStamp(*preview);
    if (!stamp)
        return std::nullopt;
    std::error_code error;
    const auto resolved = std::filesystem::canonical(*preview, error);
    if (error)
        return std::nullopt;
    const std::string text = model + ":" + resolved.string() + ":" + std::to_string(stamp->size) + ":" +
                             std::to_string(stamp->modified);
    return std::pair{sha256Hex(text), *preview};
}

std::filesystem::path SuggestionIndex::vectorFile(const std::string& key) const
{
    return data_ / "similarity" / (key + ".npy");
}

std::optional<SuggestionIndex::Vector> SuggestionIndex::cachedVectorLocked(const std::string& key) const
{
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    if (auto read = readVectorFile(vectorFile(key)); read && isValid(*read)) {
        cache_.emplace(key, *read);
        return read;
    }
    return std::nullopt;
}

std::optional<SuggestionIndex::Vector> SuggestionIndex::cachedVector(const std::string& key) const
{
    const std::lock_guard guard(lock_);
    return cachedVectorLocked(key);
}

std::optional<SuggestionIndex::Vector> SuggestionIndex::vector(std::string_view id) const
{
    const auto key = cacheKey(id);
    if (!key)
        return std::nullopt;
    return cachedVector(key->first);
}

JSON SuggestionIndex::ensureIndex(std::span<const JSON> photos)
{
    // The busy test, the queueing and the start of the job form one critical section, so two
    // overlapping calls never start two jobs and the status never misreports a running one.
    const std::lock_guard guard(lock_);
    if (state_.busy)
        return statusLocked();
    Queue queue;
    for (const JSON& photo : photos) {
        auto key = cacheKey(photoID(photo));
        if (!key || failed_.contains(key->first) || cachedVectorLocked(key->first))
            continue;
        queue.push_back(std::move(*key));
    }
    if (queue.empty())
        return statusLocked();
    state_ = State{true, 0, static_cast<std::int64_t>(queue.size()), std::nullopt};
    // The previous job has set busy to false as its last step; it ends at once.
    if (job_.joinable())
        job_.join();
    job_ = std::thread([this, queue = std::move(queue)] { indexJob(queue); });
    return statusLocked();
}

void SuggestionIndex::indexJob(const Queue& queue)
{
    createSimilarityFolder(data_);
    for (const auto& [key, preview] : queue) {
        std::optional<Vector> vector;
        try {
            vector = featurePrint(preview);
        } catch (const std::exception&) {
            // A photo that cannot be analysed is recorded as failed below and never tried again.
        }
        const std::lock_guard guard(lock_);
        if (!vector || !isValid(*vector)) {
            failed_.insert(key);
        } else {
            try {
                writeVectorFile(*vector, vectorFile(key));
            } catch (const std::exception&) {
                // Unstored, the vector is still served from memory and computed again next time.
            }
            cache_[key] = std::move(*vector);
        }
        ++state_.done;
    }
    const std::lock_guard guard(lock_);
    state_.busy = false;
}

void SuggestionIndex::waitUntilIdle(double timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            const std::lock_guard guard(lock_);
            if (!state_.busy)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::map<std::string, SuggestionIndex::Vector> SuggestionIndex::vectors(std::span<const std::string> ids,
                                                                      const std::function<bool()>& isCancelled)
{
    createSimilarityFolder(data_);
    std::map<std::string, Vector> result;
    struct Pending {
        std::string id, key;
        std::filesystem::path preview;
    };
    std::vector<Pending> pending;
    for (const std::string& id : ids) {
        auto key = cacheKey(id);
        if (!key)
            continue;
        if (auto vector = cachedVector(key->first))
            result[id] = std::move(*vector);
        else
            pending.push_back({id, std::move(key->first), std::move(key->second)});
    }

    std::vector<std::optional<Vector>> slots(pending.size());
    tbb::parallel_for(std::size_t{0}, pending.size(), [&](std::size_t i) {
        if (isCancelled())
            return;
        try {
            if (auto vector = featurePrint(pending[i].preview); isValid(vector))
                slots[i] = std::move(vector);
        } catch (const std::exception&) {
            // The photo stays out of the result; a later call tries it again.
        }
    });

    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (!slots[i])
            continue;
        try {
            writeVectorFile(*slots[i], vectorFile(pending[i].key));
        } catch (const std::exception&) {
            // Unstored, the vector is computed again by a later call.
        }
        result[pending[i].id] = std::move(*slots[i]);
    }
    return result;
}

std::optional<SuggestionIndex::Vector> SuggestionIndex::readVectorFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad() || bytes.size() < 11 || !std::equal(std::begin(magic), std::end(magic), bytes.begin()))
        return std::nullopt;
    std::size_t headerLength = 0;
    std::size_t headerStart = 0;
    if (bytes[6] == 1) {
        headerLength = bytes[8] | (std::size_t{bytes[9]} << 8);
        headerStart = 10;
    } else {
        // Later versions widen the length field to four bytes.
        if (bytes.size() < 12)
            return std::nullopt;
        headerLength = bytes[8] | (std::size_t{bytes[9]} << 8) | (std::size_t{bytes[10]} << 16) |
                       (std::size_t{bytes[11]} << 24);
        headerStart = 12;
    }
    if (headerLength > bytes.size() - headerStart)
        return std::nullopt;
    // Invalid UTF-8 would only be replaced; the markers looked for are ASCII, so raw bytes do.
    const std::string_view header(reinterpret_cast<const char*>(bytes.data() + headerStart), headerLength);
    if (header.find("'<f4'") == std::string_view::npos || header.find("'fortran_order': True") != std::string_view::npos)
        return std::nullopt;
    const std::size_t bodyStart = headerStart + headerLength;
    const std::size_t bodyLength = bytes.size() - bodyStart;
    if (bodyLength % 4 != 0)
        return std::nullopt;
    Vector values(bodyLength / 4);
    if (bodyLength != 0)
        std::memcpy(values.data(), bytes.data() + bodyStart, bodyLength);
    return values;
}

void SuggestionIndex::writeVectorFile(std::span<const float> values, const std::filesystem::path& file)
{
    std::string header = "{'descr': '<f4', 'fortran_order': False, 'shape': (" + std::to_string(values.size()) + ",), }";
    // Pad so that the values start on a 64-byte boundary: 10 bytes of preamble, the header, a line feed.
    header.append((64 - (header.size() + 11) % 64) % 64, ' ');
    header.push_back('\n');

    std::vector<std::uint8_t> bytes(std::begin(magic), std::end(magic));
    bytes.push_back(1);
    bytes.push_back(0);
    bytes.push_back(static_cast<std::uint8_t>(header.size() & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(header.size() >> 8));
    bytes.insert(bytes.end(), header.begin(), header.end());
    const auto* raw = reinterpret_cast<const std::uint8_t*>(values.data());
    bytes.insert(bytes.end(), raw, raw + values.size_bytes());

    // A vector file that cannot be read is computed again: the system may flush it when it likes.
    replaceFile(file, bytes, Flush::bySystem);
}

}  // namespace rirazovar

#pragma once
// The facts about the screen that travel with a piece of feedback: a closed set of keys, each holding a
// short text, a number or a flag. Never the user's own words about the project: the poster's occasion
// becomes its kind, a colour of the user's own becomes "own", texts are cut short, and the last error
// is scrubbed of the project's personal words before it is kept.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/subject.h"

namespace rirazovar {

// One value of the context: a text, a whole number or a flag.
class FeedbackValue {
public:
    [[nodiscard]] static FeedbackValue text(std::string value) { return FeedbackValue(std::move(value)); }
    [[nodiscard]] static FeedbackValue number(std::int64_t value) { return FeedbackValue(value); }
    [[nodiscard]] static FeedbackValue flag(bool value) { return FeedbackValue(value); }

    [[nodiscard]] const std::variant<std::string, std::int64_t, bool>& value() const { return value_; }
    // The text itself, the number in decimal, "yes" or "no".
    [[nodiscard]] std::string description() const;

    friend bool operator==(const FeedbackValue&, const FeedbackValue&) = default;

private:
    explicit FeedbackValue(std::variant<std::string, std::int64_t, bool> value) : value_(std::move(value)) {}

    std::variant<std::string, std::int64_t, bool> value_;
};

class FeedbackContext {
public:
    // The keys, in the order the form lists their values; each is written as its own name.
    enum class Key {
        stage,              // the stage of the application the user is in
        step,               // the step within that stage
        panel,              // the panel or sheet on screen
        subject,            // what the poster is made of: "person", "people", "album", "event", "search"
        occasion,           // the poster kind of the occasion, never its word
        size,               // the paper
        orientation,        // "portrait" or "landscape"
        background,         // "own" for a colour of the user's own, else the palette
        mosaic,             // the mosaic style
        lettering,          // the lettering style
        caption_lettering,  // the caption's lettering style
        density,            // the density
        photos,             // number: the photos of the project
        tiles,              // number: the tiles of the layout
        print_status,       // the state of the project's print order
        last_error,         // the last error message shown, scrubbed
        last_error_age,     // number: seconds since it was shown
        photos_access,      // the state of access to the Photos library
        window,             // the window's content size in whole points, "1180x760"
        appearance,         // "dark" or "light"
    };
    static constexpr std::array<Key, 20> allKeys{
        Key::stage,     Key::step,    Key::panel,        Key::subject,    Key::occasion,
        Key::size,      Key::orientation, Key::background, Key::mosaic,   Key::lettering,
        Key::caption_lettering, Key::density, Key::photos, Key::tiles,      Key::print_status,
        Key::last_error, Key::last_error_age, Key::photos_access, Key::window, Key::appearance};
    [[nodiscard]] static std::string_view rawValue(Key key);

    // The most characters (grapheme clusters) a text value holds.
    static constexpr std::size_t maxText = 200;

    // Key name → value, sorted by name.
    std::map<std::string, FeedbackValue, std::less<>> values;

    // The value under the key; none when it has none.
    [[nodiscard]] std::optional<FeedbackValue> operator[](Key key) const;
    // Stores the value unchanged; none removes the entry.
    void assign(Key key, std::optional<FeedbackValue> value);

    // A text, trimmed of white space and line breaks and cut to its first 200 characters. An absent or
    // blank text changes nothing: it never removes what the key holds.
    void set(Key key, const std::optional<std::string_view>& text);
    // A number or a flag; an absent one changes nothing.
    void setNumber(Key key, std::optional<std::int64_t> number);
    void setFlag(Key key, std::optional<bool> flag);

    // The keys of the open project from its current layout, settings and manifest: what it is made of,
    // the kind of its occasion, paper, orientation, background, mosaic, lettering, density and counts.
    // A document that is no object gives nothing.
    void addProject(const JSON& layout, const JSON& settings, const JSON& manifest);

    // "person", "people", "album", "event" or "search".
    [[nodiscard]] static std::string kind(const Subject& subject);

    // The project's own words, to be scrubbed from error messages: the name, caption, footer, title and
    // person of the settings, of their "show" overrides and of the manifest, then the subject's album or
    // event title, or search query and title. Blank ones are left out; repeats stay.
    [[nodiscard]] static std::vector<std::string> personalWords(const JSON& settings, const JSON& manifest);

    // The last error, scrubbed of the personal words, and its age in seconds when known. An absent or
    // empty error changes nothing, its age included.
    void setLastError(const std::optional<std::string_view>& error, std::optional<std::int64_t> secondsAgo,
                      std::span<const std::string> personal);

    friend bool operator==(const FeedbackContext&, const FeedbackContext&) = default;
};

}  // namespace rirazovar

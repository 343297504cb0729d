#pragma once
// The settings sidebar: the left column of the studio window, where the user tunes the open project's
// poster. One scrolling column (its scroll bar always shown) holds the design ideas card, the switch
// between the window's tabs and the sections in order (occasion and name, look, lettering, caption);
// under a divider the number of photos stays pinned at its full height, whatever the height of the
// column. It keeps no project data: it reads the session and sends every change through it. Its one
// state of its own is whether the "More options" group is open, kept in the studio preference
// "studio.moreOptions".
#include <QScrollArea>
#include <QWidget>
#include <string_view>

#include "app/studio/studio_tab.h"
#include "app/studio/studio_views.h"
#include "engine/core/json.h"

namespace rirazovar {

class CaptionSection;
class DesignIdeasButton;
class LetteringSection;
class LookSection;
class NumberOfPhotos;
class OccasionSection;
class StudioSession;
class TabSwitch;

class StudioSidebar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool moreOpen READ moreOpen WRITE setMoreOpen NOTIFY moreOpenChanged)
public:
    static constexpr int inset = 16;           // left and right, in the column and the footer
    static constexpr int topInset = 20;
    static constexpr int bottomInset = 24;
    static constexpr int designIdeasGap = 14;  // under the design ideas card
    static constexpr int tabSwitchGap = 14;    // under the tab switch
    static constexpr int sectionSpacing = 22;
    static constexpr int footerInset = 12;     // above and below the footer
    static inline const QString moreOptionsPref = QStringLiteral("studio.moreOptions");

    explicit StudioSidebar(StudioSession& session, QWidget* parent = nullptr);

    // A member of the poster's texts ("title", "caption", "years") as text: the empty text when it is
    // missing, is not a string, or the texts cannot be worked out.
    [[nodiscard]] static QString posterTextValue(const StudioSession& session, std::string_view key);
    // Whether the layout was made for the number of photos its paper and density ask for; true when it
    // does not say how many it was made for. An unknown paper or density asks for none.
    [[nodiscard]] static bool layoutMatchesDensity(const JSON& layout);
    // "480 photos, each about 2.3 cm wide" (the tile's width in the paper's unit, one decimal, in the
    // user's locale); "480 photos" without a tile width.
    [[nodiscard]] static QString photoCountLine(const JSON& layout);

    // The window's tab, which the tab switch shows and asks to change.
    [[nodiscard]] StudioTab tab() const { return tab_; }
    void setTab(StudioTab tab);

    // Whether the "More options" group is open. Every change is stored in "studio.moreOptions"; it is
    // read again when the sidebar is made and whenever the journey step changes.
    [[nodiscard]] bool moreOpen() const { return moreOpen_; }
    void setMoreOpen(bool open);

    [[nodiscard]] QScrollArea& scrollArea() const { return *scrollArea_; }
    [[nodiscard]] DesignIdeasButton& designIdeas() const { return *designIdeas_; }
    [[nodiscard]] TabSwitch& tabSwitch() const { return *tabSwitch_; }
    [[nodiscard]] OccasionSection& occasionSection() const { return *occasion_; }
    [[nodiscard]] LookSection& lookSection() const { return *look_; }
    [[nodiscard]] LetteringSection& letteringSection() const { return *lettering_; }
    [[nodiscard]] CaptionSection& captionSection() const { return *caption_; }
    [[nodiscard]] NumberOfPhotos& numberOfPhotos() const { return *numberOfPhotos_; }
    [[nodiscard]] QWidget& footer() const { return *footer_; }

signals:
    void tabChanged(StudioTab tab);
    void moreOpenChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void countStagedUploads();

    StudioSession& session_;
    StudioTab tab_ = StudioTab::mosaic;
    bool moreOpen_ = false;
    QScrollArea* scrollArea_;
    DesignIdeasButton* designIdeas_;
    TabSwitch* tabSwitch_;
    OccasionSection* occasion_;
    LookSection* look_;
    LetteringSection* lettering_;
    CaptionSection* caption_;
    QWidget* footer_;
    NumberOfPhotos* numberOfPhotos_;
};

}  // namespace rirazovar

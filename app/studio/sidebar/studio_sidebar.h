#pragma once
// The settings sidebar: the left column of the studio window, where the user tunes the open project's
// poster. One scrolling column (its scroll bar always shown) holds the project's title, the design ideas
// card, the switch between the window's tabs and the sections in order (occasion and name, size, look,
// lettering, caption, printing) with the More options group at their end; under a divider the number of
// photos stays pinned at its full height, whatever the height of the column. It keeps no project data:
// it reads the session and sends every change through it. Its one lasting state of its own is whether
// the "More options" group is open, kept in the studio preference "studio.moreOptions".
#include <QScrollArea>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/studio/studio_tab.h"
#include "app/studio/studio_views.h"
#include "engine/core/json.h"

namespace rirazovar {

class CaptionSection;
class DesignIdeasButton;
class LetteringSection;
class LookSection;
class MoreOptions;
class NumberOfPhotos;
class OccasionSection;
class PrintingSection;
class SidebarHeader;
class SizeSection;
class StudioSession;
class TabSwitch;

class StudioSidebar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool moreOpen READ moreOpen WRITE setMoreOpen NOTIFY moreOpenChanged)
public:
    static constexpr int inset = 16;           // left and right, in the column and the footer
    static constexpr int topInset = 20;
    static constexpr int bottomInset = 24;
    static constexpr int headerGap = 16;       // under the project's title
    static constexpr int designIdeasGap = 14;  // under the design ideas card
    static constexpr int tabSwitchGap = 14;    // under the tab switch
    static constexpr int sectionSpacing = 22;
    static constexpr int moreOptionsGap = sectionSpacing + 4;  // above the More options row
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

    // The project's title in the header: "name · occasion" (a shape's word for a shape), the name alone
    // without an occasion, the project folder's name without a name.
    [[nodiscard]] static QString headerTitle(const StudioSession& session);

    // The poster's paper: the layout's "paper" when it is a text, else "A2".
    [[nodiscard]] static std::string currentPaper(const JSON& layout);
    // Whether the paper is one of the inch sizes; every other paper counts as centimetre paper.
    [[nodiscard]] static bool isInchPaper(std::string_view paper);
    // The papers the size list offers for the poster's paper: the shop's size steps of the paper system
    // in use, largest first (without a catalogue a fixed list of the system's sizes), then the poster's
    // own paper when it is not among them.
    [[nodiscard]] static std::vector<std::string> offeredPapers(std::string_view current);
    // Whether the shop's size steps differ between centimetre and US sizes: only then can the user
    // choose between the two.
    [[nodiscard]] static bool paperSystemsDiffer();

    // The line under the printer PDF button: its size in megabytes (one decimal, the user's locale) and
    // whether the online uploader takes it, or, without a report, that the saved print is used.
    [[nodiscard]] static QString printerPDFStatus(const JSON& layout);

    // How many of the subject's photos are favourites in Photos: the manifest's
    // "favorite_catalog_count" when it is a whole number, else its photos marked "favorite".
    [[nodiscard]] static std::int64_t favoritesCount(const JSON& manifest);
    // The Favorites block's line: how many favourites the mosaic shows of how many there are.
    [[nodiscard]] static QString favoritesLine(const StudioSession& session);

    // The window's tab, which the tab switch shows and asks to change.
    [[nodiscard]] StudioTab tab() const { return tab_; }
    void setTab(StudioTab tab);

    // Whether the "More options" group is open. Every change is stored in "studio.moreOptions"; it is
    // read again when the sidebar is made and whenever the journey step changes.
    [[nodiscard]] bool moreOpen() const { return moreOpen_; }
    void setMoreOpen(bool open);

    [[nodiscard]] QScrollArea& scrollArea() const { return *scrollArea_; }
    [[nodiscard]] SidebarHeader& header() const { return *header_; }
    [[nodiscard]] DesignIdeasButton& designIdeas() const { return *designIdeas_; }
    [[nodiscard]] TabSwitch& tabSwitch() const { return *tabSwitch_; }
    [[nodiscard]] OccasionSection& occasionSection() const { return *occasion_; }
    [[nodiscard]] SizeSection& sizeSection() const { return *size_; }
    [[nodiscard]] LookSection& lookSection() const { return *look_; }
    [[nodiscard]] LetteringSection& letteringSection() const { return *lettering_; }
    [[nodiscard]] CaptionSection& captionSection() const { return *caption_; }
    [[nodiscard]] PrintingSection& printingSection() const { return *printing_; }
    [[nodiscard]] MoreOptions& moreOptions() const { return *moreOptions_; }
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
    SidebarHeader* header_;
    DesignIdeasButton* designIdeas_;
    TabSwitch* tabSwitch_;
    OccasionSection* occasion_;
    SizeSection* size_;
    LookSection* look_;
    LetteringSection* lettering_;
    CaptionSection* caption_;
    PrintingSection* printing_;
    MoreOptions* moreOptions_;
    QWidget* footer_;
    NumberOfPhotos* numberOfPhotos_;
};

}  // namespace rirazovar

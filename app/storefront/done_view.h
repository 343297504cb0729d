#pragma once
// The screen of a finished print order, in the studio's content area at the order step: a card in the
// middle of the page (scrolling when the window is too small) that confirms the order with the poster in
// its frame on a wall, says when and where it arrives, and offers what comes next: see the order, share
// a picture of the poster, collect photos from friends (while the project has no upload link), make
// another artwork. It follows the session's layout and friend links; it changes no completion.
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/session/completion.h"
#include "engine/core/json.h"

class QAbstractButton;
class QLabel;
class QPushButton;

namespace rirazovar {

class FramedPoster;
class QuietLink;
class StudioLabel;
class StudioSession;

class DoneView : public QWidget {
    Q_OBJECT
public:
    static constexpr int outerSpacing = 16;
    static constexpr double cardCornerRadius = 14;
    static constexpr int cardPadding = 32;
    static constexpr int cardSpacing = 18;
    static constexpr int cardMaximumWidth = 620;
    static constexpr int headerSpacing = 12;
    static constexpr int sealSize = 30;
    static constexpr int posterHeight = 220;
    static constexpr double posterCornerRadius = 10;
    static constexpr double posterMoulding = 0.034;
    static constexpr double posterShare = 0.78;
    static constexpr int bottomSpacing = 18;

    // `startNewArtwork` takes the application to the start of a new poster, keeping this project to come
    // back to.
    DoneView(StudioSession& session, Completion completion, std::function<void()> startNewArtwork,
             QWidget* parent = nullptr);

    // "Your printed artwork is on its way" for the frame "none", "… framed …" for any other frame id.
    [[nodiscard]] static QString headline(const Completion& completion);
    // The poster's width over its height: the layout's paper ("A2" without a text one) in its orientation;
    // 99/70 for a paper without a size.
    [[nodiscard]] static double posterAspect(const JSON& layout);
    // One sentence: "Arrives <delivery>" and "at <address>" as far as they are given, else "It is being
    // printed and delivered to your door"; then " · order <number>" when there is one, and a full stop.
    [[nodiscard]] static QString orderSummary(const std::optional<QString>& delivery,
                                              const std::optional<QString>& address,
                                              const std::optional<QString>& order);

    [[nodiscard]] const Completion& completion() const { return completion_; }
    // What the card shows.
    [[nodiscard]] StudioLabel& title() const { return *title_; }
    [[nodiscard]] FramedPoster& poster() const { return *poster_; }
    [[nodiscard]] QLabel& summary() const { return *summary_; }
    [[nodiscard]] QPushButton& seeOrderButton() const { return *seeOrder_; }
    // Shown only with a preview of the project to share, and while the project has no friend links.
    [[nodiscard]] QAbstractButton& shareLink() const { return *share_; }
    [[nodiscard]] QuietLink& friendsLink() const { return *friends_; }
    [[nodiscard]] QuietLink& newArtworkLink() const { return *newArtwork_; }

    // The actions, as their controls run them.
    void seeOrder();
    void sharePicture();
    void collectFromFriends();
    void makeAnotherArtwork();

private:
    // The layout's preview, when it names a file of the project.
    [[nodiscard]] std::optional<std::filesystem::path> preview() const;
    [[nodiscard]] bool hasFriendLinks();
    void followLayout();

private slots:
    // The friend links model announced other links.
    void followFriendLinks();

private:

    StudioSession& session_;
    Completion completion_;
    std::function<void()> startNewArtwork_;
    StudioLabel* title_ = nullptr;
    FramedPoster* poster_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* seeOrder_ = nullptr;
    QAbstractButton* share_ = nullptr;
    QuietLink* friends_ = nullptr;
    QuietLink* newArtwork_ = nullptr;
};

}  // namespace rirazovar

#pragma once
// The sheet's content that makes an upload link: its heading, what friends can and cannot do through
// the link, the lifetime ("Open for" 3, 7, 14 or 30 days) and Cancel (Escape) beside "Make the link"
// (Return). It only chooses: its owner keeps the lifetime and makes the link.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

namespace rirazovar {

class ScopeSegments;
class StudioFilledButton;
class StudioLabel;

class FriendLinkCreateSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 460;
    static constexpr int padding = 24;
    static constexpr int spacing = 14;
    static constexpr std::array<std::int64_t, 4> lifetimes{3, 7, 14, 30};

    // The poster's name goes into the explanation as it is given.
    FriendLinkCreateSheet(const QString& displayName, std::int64_t days, QWidget* parent = nullptr);

    // The lifetime chosen; one of lifetimes.
    [[nodiscard]] std::int64_t days() const;
    // The label of a lifetime: "14 days".
    [[nodiscard]] static QString lifetimeLabel(std::int64_t days);

    [[nodiscard]] StudioLabel& heading() const { return *heading_; }
    [[nodiscard]] QLabel& explanation() const { return *explanation_; }
    [[nodiscard]] ScopeSegments& lifetime() const { return *lifetime_; }
    [[nodiscard]] QPushButton& cancelButton() const { return *cancel_; }
    [[nodiscard]] StudioFilledButton& makeButton() const { return *make_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void daysChosen(std::int64_t days);
    void cancelled();
    void made();

private:
    StudioLabel* heading_ = nullptr;
    QLabel* explanation_ = nullptr;
    ScopeSegments* lifetime_ = nullptr;
    QPushButton* cancel_ = nullptr;
    StudioFilledButton* make_ = nullptr;
};

}  // namespace rirazovar

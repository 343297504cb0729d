#pragma once
// The head of a sheet: its title in the studio's title font, and an optional subtitle row with an
// optional symbol before it.
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace rirazovar {

class StudioLabel;

class SheetHeader : public QWidget {
    Q_OBJECT
public:
    // The glyph names one of the studio's system images ("lock.fill"), or else an icon of the desktop's
    // icon theme; it shows only beside a subtitle. The texts come localised.
    SheetHeader(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                const std::optional<QString>& glyph = std::nullopt, QWidget* parent = nullptr);

    [[nodiscard]] StudioLabel* title() const { return title_; }
    // The subtitle row and its parts; none when there is no subtitle (or no glyph).
    [[nodiscard]] QWidget* subtitleRow() const { return subtitleRow_; }
    [[nodiscard]] QLabel* subtitle() const { return subtitle_; }
    [[nodiscard]] QLabel* glyph() const { return glyph_; }

private:
    StudioLabel* title_ = nullptr;
    QWidget* subtitleRow_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* glyph_ = nullptr;
};

}  // namespace rirazovar

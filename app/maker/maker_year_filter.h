#pragma once
// The year poster's choice between one year's photos and every year's, below the year on the occasion
// page: a status line with the year's photo count as far as it is known, a link that switches, and a
// note when the year has few photos for the paper. Present only while the choices name a year.
#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "app/look/studio_buttons.h"
#include "app/maker/maker_model.h"

namespace rirazovar {

class MakerYearFilter : public QWidget {
    Q_OBJECT
public:
    // The year the choices name: a year poster's valid occasion read as a year; none for any other.
    [[nodiscard]] static std::optional<std::int64_t> yearOf(const MakerChoices& choices);

    // Follows the model: its choices, its count and its refusal. The model outlives the filter.
    explicit MakerYearFilter(MakerModel& maker, QWidget* parent = nullptr);

    [[nodiscard]] QLabel& status() const { return *status_; }
    [[nodiscard]] StudioLink& switchLink() const { return *switch_; }
    // Hidden when there is nothing to say.
    [[nodiscard]] QLabel& note() const { return *note_; }

    // The texts for the model as it is now; the filter shows them.
    [[nodiscard]] static QString statusText(const MakerModel& maker, std::int64_t year);
    [[nodiscard]] static QString switchText(const MakerChoices& choices, std::int64_t year);
    [[nodiscard]] static std::optional<QString> noteText(const MakerModel& maker, std::int64_t year);

private:
    void refresh();

    MakerModel& maker_;
    QLabel* status_;
    StudioLink* switch_;
    QLabel* note_;
};

}  // namespace rirazovar

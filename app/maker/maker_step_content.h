#pragma once
// The body of the maker's step area: the page of the step the maker shows, made anew whenever the step
// changes, so each page starts afresh (its focus, its count of a year). The maker's window places it
// beside the live preview and above the bar with Back and Next.
#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/maker/maker_model.h"

namespace rirazovar {

class MakerStepContent : public QWidget {
    Q_OBJECT
public:
    // The pages of the steps: the photos step shows the occasion page.
    enum class Page { occasion, name, size, look, lettering, caption };
    [[nodiscard]] static Page pageOf(MakerStep step);

    // The model outlives the view.
    explicit MakerStepContent(MakerModel& maker, QWidget* parent = nullptr);

    [[nodiscard]] Page shownPage() const { return shown_; }
    [[nodiscard]] QWidget* page() const { return page_; }

private:
    void showStep();
    [[nodiscard]] QWidget* makePage(Page page);

    MakerModel& maker_;
    Page shown_ = Page::occasion;
    QPointer<QWidget> page_;
};

}  // namespace rirazovar

#pragma once
// What the maker's page tests share: a home of their own with centimetre sizes, a real MakerModel whose
// renders finish at once and whose requests to the application model are recorded, a window that hosts
// a page the way the maker's window does (and hears the keys the page lets through), and screenshots of
// it in the studio's light look.
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/maker/maker_model.h"
#include "engine/core/subject.h"
#include "engine/print/catalog.h"
#include "tests/app/maker/held_maker_jobs.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar::testing {

// A window in the studio's colours holding one page, as wide as the maker's step area. It records the
// keys that reach it: Return reaching it is what lets the maker's Next answer. Like the maker's window it
// holds the keyboard focus itself until a control takes it, so that no control gets it only because the
// window became active.
class PageHost : public QWidget {
public:
    PageHost()
    {
        // Not by a click: a click on a control that takes no focus leaves the focus where it is.
        setFocusPolicy(Qt::TabFocus);
        setFocus();
        setAutoFillBackground(true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        resize(460, 200);
    }
    // Takes the page and shows the window, active, so that the keyboard focus can be looked at.
    template <typename Page>
    Page& hold(std::unique_ptr<Page> page)
    {
        Page& held = *page;
        layout()->addWidget(page.release());
        show();
        activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(this);
        return held;
    }
    // The window as tall as its page wants at its width, drawn into screens/<name>.png.
    void shoot(const QString& name)
    {
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                         : layout()->totalMinimumSize().height();
        resize(width(), std::max(height, layout()->totalMinimumSize().height()));
        QTest::qWait(50);
        saveScreenshot(*this, name);
    }
    [[nodiscard]] const std::vector<int>& keysHeard() const { return keys_; }

protected:
    void keyPressEvent(QKeyEvent* event) override { keys_.push_back(event->key()); }

private:
    std::vector<int> keys_;
};

// One test's maker: a fresh home (centimetre sizes unless a test says otherwise, no catalogue) and
// renders that end at once.
class MakerPageFixture {
public:
    MakerPageFixture()
    {
        setStudioPref("studio.paperSystem", "iso");
        Catalog::setRaw(std::nullopt);
        held_.release(1000000);
        Appearance::shared().setOverride(false);
    }
    ~MakerPageFixture() { Catalog::setRaw(std::nullopt); }

    static ChosenSubject person(std::string name = "Anna", std::string uuid = "P-1")
    {
        return {Subject(Subject::Person{std::move(uuid)}), std::move(name), 120, std::nullopt};
    }

    // A maker for the subject, its application model's requests and every change of its choices counted.
    MakerModel& maker(ChosenSubject subject = person()) { return maker(std::move(subject), held_.jobs()); }
    // The same with jobs of the test's own (held ones changed in part).
    MakerModel& maker(ChosenSubject subject, MakerPreviewJobs jobs)
    {
        model_ = std::make_unique<MakerModel>(std::move(subject), std::move(jobs));
        changes_ = std::make_unique<QSignalSpy>(model_.get(), &MakerModel::choicesChanged);
        chooser_ = std::make_unique<QSignalSpy>(model_.get(), &MakerModel::subjectChooserRequested);
        gathering_ = std::make_unique<QSignalSpy>(model_.get(), &MakerModel::gatheringRequested);
        finish_ = std::make_unique<QSignalSpy>(model_.get(), &MakerModel::finishRequested);
        // No test reads the developer's own Photos library.
        model_->setPhotosLibrary([] { return std::filesystem::path("/nonexistent/Photos Library.photoslibrary"); });
        return *model_;
    }
    // The choices assigned since the maker was made (or since the last call).
    [[nodiscard]] int takeChanges()
    {
        const auto count = static_cast<int>(changes_->count());
        changes_->clear();
        return count;
    }
    // What the maker asked of the application model: the pages' controls only ever edit the choices.
    [[nodiscard]] int applicationRequests() const
    {
        return static_cast<int>(chooser_->count() + gathering_->count() + finish_->count());
    }
    [[nodiscard]] HeldMakerJobs& jobs() { return held_; }
    // Lets the maker go, as when the maker's window closes.
    void dropMaker() { model_.reset(); }

private:
    TemporaryHome home_;
    HeldMakerJobs held_;
    std::unique_ptr<MakerModel> model_;
    std::unique_ptr<QSignalSpy> changes_;
    std::unique_ptr<QSignalSpy> chooser_;
    std::unique_ptr<QSignalSpy> gathering_;
    std::unique_ptr<QSignalSpy> finish_;
};

}  // namespace rirazovar::testing

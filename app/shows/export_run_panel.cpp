#include "app/shows/export_run_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "app/base/localized.h"
#include "app/base/reveal_in_file_manager.h"
#include "app/look/plain_label.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/shows/export_run.h"

namespace rirazovar {

namespace {

int clampedInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX)); }

}  // namespace

ExportRunPanel::ExportRunPanel(ExportRun& run, std::function<void()> close, QWidget* parent)
    : QWidget(parent), reveal([](const std::filesystem::path& file) { revealInFileManager(file); }), run_(&run)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);

    title_ = new StudioLabel(this);
    title_->setObjectName(QStringLiteral("runTitle"));
    title_->setHeading(true);
    stack->addWidget(title_);

    error_ = wrappingLabel(PlatformText::body(), StudioPalette::red, this, "runError");
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(error_);

    running_ = new QWidget(this);
    auto* rows = new QVBoxLayout(running_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    bar_ = new QProgressBar(running_);
    bar_->setObjectName(QStringLiteral("runProgress"));
    bar_->setTextVisible(false);
    rows->addWidget(bar_);
    // The system font's digits are of one width, so the figures of the line do not jitter as they count.
    status_ = wrappingLabel(PlatformText::callout(), StudioPalette::secondaryInk, running_, "runStatus");
    rows->addWidget(status_);
    note_ = wrappingLabel(PlatformText::caption(), StudioPalette::secondaryInk, running_, "runNote");
    note_->setText(ui::localized("Keep this window open. The computer stays awake while it renders."));
    rows->addWidget(note_);
    stack->addWidget(running_);

    file_ = wrappingLabel(PlatformText::body(), StudioPalette::secondaryInk, this, "runFile");
    stack->addWidget(file_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new StudioQuietButton(ui::localized("Cancel"), false, this);
    cancel_->setObjectName(QStringLiteral("runCancel"));
    cancel_->setAutoDefault(false);
    // The sheet cannot be dismissed: Escape is this button's, and only while it shows.
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(cancel_);
    reveal_ = new StudioQuietButton(ui::localized("Show in Folder"), false, this);
    reveal_->setObjectName(QStringLiteral("runReveal"));
    reveal_->setAutoDefault(false);
    buttons->addWidget(reveal_);
    done_ = new StudioFilledButton(ui::localized("Done"), this);
    done_->setObjectName(QStringLiteral("runDone"));
    done_->setDefault(true);
    buttons->addWidget(done_);
    closeButton_ = new StudioFilledButton(ui::localized("Close"), this);
    closeButton_->setObjectName(QStringLiteral("runClose"));
    closeButton_->setDefault(true);
    buttons->addWidget(closeButton_);
    stack->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, &run, &ExportRun::cancel);
    connect(reveal_, &QPushButton::clicked, this, [this] {
        if (run_ && run_->finished())
            reveal(*run_->finished());
    });
    connect(done_, &QPushButton::clicked, this, close);
    connect(closeButton_, &QPushButton::clicked, this, close);
    for (const auto signal : {&ExportRun::progressChanged, &ExportRun::activeChanged, &ExportRun::finishedChanged,
                              &ExportRun::errorChanged})
        connect(&run, signal, this, &ExportRunPanel::follow);
    follow();
}

void ExportRunPanel::follow()
{
    if (!run_)
        return;
    const ExportRun& run = *run_;
    const bool finished = run.finished().has_value();
    const bool failed = !finished && run.error().has_value();
    const bool running = !finished && !failed;

    const QString title = finished ? ui::localized("Your video of the show is ready")
                          : failed ? ui::localized("The video could not be finished")
                                   : ui::localized("Exporting the show");
    title_->setText({{title, StudioFont::studioTitle(), StudioPalette::headlineInk}});

    error_->setVisible(failed);
    error_->setText(run.error().value_or(QString()));
    running_->setVisible(running);
    if (running) {
        const ShowVideo::Progress& progress = run.progress();
        bar_->setRange(0, clampedInt(std::max<std::int64_t>(progress.total, 1)));
        bar_->setValue(std::min(clampedInt(progress.frame), bar_->maximum()));
        status_->setText(run.statusText());
    }
    file_->setVisible(finished);
    file_->setText(finished ? QString::fromStdString(run.finished()->filename().string()) : QString());

    cancel_->setVisible(running);
    reveal_->setVisible(finished);
    done_->setVisible(finished);
    closeButton_->setVisible(failed);
}

}  // namespace rirazovar

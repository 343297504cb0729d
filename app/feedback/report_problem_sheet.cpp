#include "app/feedback/report_problem_sheet.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/plain_label.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/studio/studio_sheet.h"

namespace rirazovar {

namespace {

constexpr int sheetPadding = 22;
constexpr int sheetSpacing = 14;
constexpr int editorHeight = 110;
constexpr int previewHeight = 140;
constexpr double editorCornerRadius = 6;
// Inside the border: the text keeps clear of its rounded corners.
constexpr int editorInset = 4;

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

// The description's text box: a rounded rectangle on the card colour with a hairline along the inside of
// its edge, the editor itself drawn without a frame or a background of its own inside it.
class FramedEditor : public QWidget {
public:
    explicit FramedEditor(QPlainTextEdit* editor, QWidget* parent) : QWidget(parent)
    {
        editor->setFrameShape(QFrame::NoFrame);
        editor->viewport()->setAutoFillBackground(false);
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        editor->setPalette(palette);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(editorInset, editorInset, editorInset, editorInset);
        layout->addWidget(editor);
        setFixedHeight(editorHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1-point line centred half a point inside the edge lies wholly inside it.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(StudioPalette::strongHairline.resolved(), 1));
        painter.setBrush(StudioPalette::card.resolved());
        painter.drawRoundedRect(shape, editorCornerRadius, editorCornerRadius);
    }
};

std::optional<std::filesystem::path> desktopSavePanel(QWidget* over, const QString& proposedName)
{
    const QString chosen = QFileDialog::getSaveFileName(over, QString(), proposedName);
    if (chosen.isEmpty())
        return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

}  // namespace

ReportProblemSheet::ReportProblemSheet(QWidget* parent)
    : ReportProblemSheet(ReportProblemModel::Setup::application(), desktopSavePanel, parent)
{
}

ReportProblemSheet::ReportProblemSheet(ReportProblemModel::Setup setup, SavePanel savePanel, QWidget* parent)
    : QWidget(parent), model_(new ReportProblemModel(std::move(setup), this)), savePanel_(std::move(savePanel))
{
    setObjectName(QStringLiteral("ReportProblemSheet"));
    setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    stack->setSpacing(sheetSpacing);

    title_ = new StudioLabel({{ui::localized("Report a problem"), StudioFont::studioTitle(), StudioPalette::headlineInk}},
                             this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setHeading(true);
    stack->addWidget(title_);

    const QString prompt = ui::localized("What happened, and what did you expect?");
    stack->addWidget(new StudioLabel(
        {{prompt, StudioFont::system(weighted(PlatformText::callout(), QFont::Medium)), StudioPalette::ink}}, this));

    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("description"));
    editor_->setAccessibleName(prompt);
    editor_->setFont(PlatformText::body());
    editor_->setTabChangesFocus(true);
    stack->addWidget(new FramedEditor(editor_, this));

    include_ = new StudioCheckbox(model_->includeLabel(), this);
    include_->setObjectName(QStringLiteral("includeCrashes"));
    include_->setChecked(model_->includeCrashes());
    stack->addWidget(include_);

    note_ = new StudioLabel({{ui::localized("The report holds your text, the app and system versions, the computer "
                                            "model and the interface language, and, if included, technical crash "
                                            "details. No photos, names, places or project files. Nothing is sent "
                                            "until you send it yourself."),
                              StudioFont::system(PlatformText::caption()), StudioPalette::secondaryInk}},
                            this);
    note_->setObjectName(QStringLiteral("note"));
    stack->addWidget(note_);

    disclosure_ = new QToolButton(this);
    disclosure_->setObjectName(QStringLiteral("showReport"));
    disclosure_->setText(ui::localized("Show the report"));
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setAutoRaise(true);
    disclosure_->setIconSize(QSize(10, 10));
    keepTextColour(*disclosure_, StudioPalette::ink);
    stack->addWidget(disclosure_, 0, Qt::AlignLeft);

    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName(QStringLiteral("reportPreview"));
    preview_->setAccessibleName(ui::localized("Show the report"));
    preview_->setReadOnly(true);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    preview_->setFont(PlatformText::sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 10));
    preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    preview_->setFixedHeight(previewHeight);
    preview_->hide();
    stack->addWidget(preview_);

    error_ = plainLabel(QString(), PlatformText::callout(), this);
    error_->setObjectName(QStringLiteral("saveError"));
    keepTextColour(*error_, StudioPalette::red);
    error_->hide();
    stack->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    save_ = new QPushButton(ui::localized("Save report…"), this);
    save_->setObjectName(QStringLiteral("save"));
    cancel_ = new QPushButton(ui::localized("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    // Return belongs to "Create email…" alone, and to nothing without it.
    save_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    if (model_->supportEmail()) {
        email_ = new StudioFilledButton(ui::localized("Create email…"), this);
        email_->setObjectName(QStringLiteral("createEmail"));
        email_->setDefault(true);
        buttons->addWidget(email_);
        connect(email_, &QPushButton::clicked, this, &ReportProblemSheet::sendEmail);
    }
    stack->addLayout(buttons);

    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { model_->setDescription(editor_->toPlainText()); });
    connect(include_, &QCheckBox::toggled, model_, &ReportProblemModel::setIncludeCrashes);
    connect(disclosure_, &QToolButton::clicked, model_, [this] { model_->setShowing(!model_->showing()); });
    connect(save_, &QPushButton::clicked, this, &ReportProblemSheet::save);
    connect(cancel_, &QPushButton::clicked, this, &ReportProblemSheet::dismiss);

    connect(model_, &ReportProblemModel::descriptionChanged, this, [this] {
        if (editor_->toPlainText() != model_->description())
            editor_->setPlainText(model_->description());
        showEmailState();
        showPreview();
    });
    connect(model_, &ReportProblemModel::includeCrashesChanged, this, [this] {
        include_->setChecked(model_->includeCrashes());
        showPreview();
    });
    connect(model_, &ReportProblemModel::showingChanged, this, [this] {
        showPreview();
        fitWindow();
    });
    connect(model_, &ReportProblemModel::diagnosticsChanged, this, [this] {
        showRecords();
        showPreview();
    });
    connect(model_, &ReportProblemModel::handingOverChanged, this, &ReportProblemSheet::showEmailState);
    connect(model_, &ReportProblemModel::mailHandedOver, this, &ReportProblemSheet::dismiss);
    connect(model_, &ReportProblemModel::saveErrorChanged, this, [this] {
        showError();
        fitWindow();
    });

    watchFolder();
    showRecords();
    showPreview();
    showEmailState();
}

void ReportProblemSheet::showRecords()
{
    include_->setText(model_->includeLabel());
    include_->setEnabled(model_->canInclude());
    watchFolder();
}

void ReportProblemSheet::showPreview()
{
    const bool showing = model_->showing();
    disclosure_->setIcon(SystemImage::icon(showing ? "chevron.down" : "chevron.right", StudioPalette::ink));
    preview_->setVisible(showing);
    if (!showing)
        return;
    const QString text = model_->preview();
    if (preview_->toPlainText() != text)
        preview_->setPlainText(text);
}

void ReportProblemSheet::showEmailState()
{
    if (email_ != nullptr)
        email_->setEnabled(model_->canEmail());
}

void ReportProblemSheet::showError()
{
    const auto& error = model_->saveError();
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

void ReportProblemSheet::watchFolder()
{
    // The count and the preview follow records written while the sheet is open (a hang that just ended).
    const QString folder = QString::fromStdString(model_->folder().string());
    if (watcher_ == nullptr) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, model_, &ReportProblemModel::refresh);
    }
    if (watcher_->directories().isEmpty() && QFileInfo(folder).isDir())
        watcher_->addPath(folder);
}

QSize ReportProblemSheet::sizeHint() const { return {sheetWidth, layout()->heightForWidth(sheetWidth)}; }

void ReportProblemSheet::fitWindow()
{
    auto* sheet = qobject_cast<StudioSheet*>(window());
    if (sheet == nullptr || !sheet->isVisible())
        return;
    updateGeometry();
    // The window's least size follows its layout only once that has been worked out again.
    if (QLayout* layout = sheet->layout()) {
        layout->invalidate();
        layout->activate();
    }
    sheet->resize(sheet->width(), sheet->sizeHint().height());
}

void ReportProblemSheet::save()
{
    const auto location = savePanel_ ? savePanel_(this, QString::fromUtf8(ReportProblemModel::reportFileName))
                                     : std::nullopt;
    if (location && model_->save(*location))
        dismiss();
}

void ReportProblemSheet::sendEmail() { (void)model_->sendEmail(); }

void ReportProblemSheet::dismiss()
{
    // Ends the sheet it is shown in, as Escape does.
    if (auto* sheet = qobject_cast<StudioSheet*>(window()))
        sheet->finish();
    emit dismissed();
}

}  // namespace rirazovar

#include "app/studio/sidebar/printing_section.h"

#include <QEvent>
#include <QLocale>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/session/studio_session.h"
#include "app/studio/command_button.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_views.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

// A long title ("Télécharger l’impression en 50 × 70 cm · 300 ppi") wraps in the sidebar's column.
QPushButton* commandButton(QWidget* parent) { return new CommandButton(QString(), parent); }

QString paperLabel(const std::string& paper) { return QString::fromStdString(Engine::paperLabel(paper)); }

}  // namespace

QString StudioSidebar::printerPDFStatus(const JSON& layout)
{
    const JSON* report = layout.find("printer_pdf_report");
    if (report == nullptr || report->kind() != JSON::Kind::object)
        return ui::localized("Uses your saved print. No iCloud download needed.");
    const JSON* bytes = report->find("bytes");
    const double size = bytes != nullptr ? bytes->asDouble().value_or(0) : 0;
    // Megabytes of 1,000,000 bytes, as the uploader counts them.
    const QString megabytes = QLocale().toString(size / 1'000'000, 'f', 1);
    const JSON* uploadable = report->find("online_upload_ok");
    if (uploadable != nullptr && uploadable->asBool() == true)
        return ui::localized("%@ MB · Ready for the online uploader.", {megabytes});
    return ui::localized("%@ MB · Use WeTransfer (over 100 MB).", {megabytes});
}

PrintingSection::PrintingSection(StudioSession& session, QWidget* parent)
    : SidebarSection(ui::localized("Printing"), parent), session_(session), preparationNote_(nullptr),
      prepare_(commandButton(this)), downloadPrint_(commandButton(this)), printerPDF_(commandButton(this)),
      printerPDFStatus_(nullptr), instructions_(new QWidget(this)), order_(commandButton(this))
{
    // Not prepared.
    preparationNote_ = sidebarNote(ui::localized("Preparing the print fetches only the selected photos at full "
                                                 "resolution from Photos and renders the poster at 300 ppi. "
                                                 "Previews stay previews until then."),
                                   this);
    addBlock(preparationNote_);
    addBlock(prepare_, Qt::AlignLeft);
    // Its progress shows in the window's print panel.
    connect(prepare_, &QPushButton::clicked, this, [this] { session_.prepareFullResolutionPrint(); });

    // Prepared.
    addBlock(downloadPrint_, Qt::AlignLeft);
    connect(downloadPrint_, &QPushButton::clicked, this, [this] {
        const JSON& layout = session_.layout();
        const QString name = QStringLiteral("%1-%2-300ppi.png")
                                 .arg(session_.posterSlug(), QString::fromStdString(StudioSidebar::currentPaper(layout)));
        session_.download(session_.localURL(memberOrNull(layout, "print")), name);
    });
    printerPDF_->setToolTip(
        plainToolTip(ui::localized("For a professional printer: 300 DPI, CMYK, 3 mm bleed, crop marks, PDF/X-1a:2001")));
    addBlock(printerPDF_, Qt::AlignLeft);
    // Saves the printer PDF, exporting it first when there is none.
    connect(printerPDF_, &QPushButton::clicked, this, [this] { session_.downloadPrinterPDF(); });
    printerPDFStatus_ = sidebarNote(QString(), this);
    addBlock(printerPDFStatus_);
    auto* instructions = new QVBoxLayout(instructions_);
    instructions->setContentsMargins(0, instructionsPadding, 0, instructionsPadding);
    addBlock(instructions_);
    order_->setText(ui::localized("Order Printed Artwork…"));
    addBlock(order_, Qt::AlignLeft);
    connect(order_, &QPushButton::clicked, this, [this] {
        // No frame is chosen in advance for the gift choice.
        session_.setOrderFrame(QStringLiteral("none"));
        session_.setStep(JourneyStep::choose);
    });

    // Either state.
    if (const auto& orders = StudioViews::shared().printOrdersList) {
        printOrders_ = orders(session_);
        printOrders_->setParent(this);
        addBlock(printOrders_);
    }

    connect(&session_, &StudioSession::layoutChanged, this, &PrintingSection::follow);
    connect(&session_, &StudioSession::jobChanged, this, &PrintingSection::follow);
    connect(&session_, &StudioSession::printJobChanged, this, &PrintingSection::follow);
    follow();
}

bool PrintingSection::prepared() const { return session_.localURL(memberOrNull(session_.layout(), "print")).has_value(); }

void PrintingSection::changeEvent(QEvent* event)
{
    SidebarSection::changeEvent(event);
    // The printer PDF's size is written in the user's locale.
    if (event->type() == QEvent::LocaleChange)
        follow();
}

void PrintingSection::follow()
{
    const JSON& layout = session_.layout();
    const std::string paper = StudioSidebar::currentPaper(layout);
    const bool portrait = Engine::isPortrait(layout);
    const StudioSession::Job& job = session_.job();
    const bool isPrepared = prepared();

    preparationNote_->setVisible(!isPrepared);
    prepare_->setVisible(!isPrepared);
    prepare_->setText(ui::localized("Prepare %@ print", {paperLabel(paper)}));
    prepare_->setEnabled(!job.busy && !StudioSession::printJobBusy(session_.printJob()));

    downloadPrint_->setVisible(isPrepared);
    downloadPrint_->setText(ui::localized("Download %@ print · 300 ppi", {paperLabel(paper)}));
    printerPDF_->setVisible(isPrepared);
    const bool exporting = job.busy && job.action == QStringLiteral("export-pdf");
    printerPDF_->setText(exporting ? ui::localized("Exporting printer PDF…") : ui::localized("Download printer PDF"));
    printerPDF_->setEnabled(!job.busy);
    const bool hasPDF = session_.localURL(memberOrNull(layout, "printer_pdf")).has_value();
    printerPDFStatus_->setVisible(isPrepared && hasPDF);
    printerPDFStatus_->setText(hasPDF ? StudioSidebar::printerPDFStatus(layout) : QString());
    instructions_->setVisible(isPrepared);
    if (isPrepared && (instructionsView_ == nullptr || paper != instructionsPaper_ || portrait != instructionsPortrait_)) {
        delete instructionsView_;
        instructionsView_ = StudioViews::shared().makePrintItYourself(paper, portrait, instructions_);
        instructions_->layout()->addWidget(instructionsView_);
        instructionsView_->show();
        instructionsPaper_ = paper;
        instructionsPortrait_ = portrait;
    }
    order_->setVisible(isPrepared);
    order_->setEnabled(!job.busy);
}

}  // namespace rirazovar

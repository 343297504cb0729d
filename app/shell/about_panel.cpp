#include "app/shell/about_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "app/look/brand_marks.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

namespace {

// The desktop's small text: 11 points to a body of 13, as the small system font stands to the regular one.
QFont smallFont() { return PlatformText::sized(PlatformText::body(), PlatformText::pixels(PlatformText::body()) * 11 / 13); }

QLabel* centred(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

QString AboutPanel::version() { return QStringLiteral(RIRAZOVAR_VERSION); }

AboutPanel::AboutPanel(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ui::localized("About %@", {appName()}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(8);

    auto* icon = new AppIconMark(64, this);
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    name_ = centred(appName(), this);
    QFont bold = PlatformText::sized(PlatformText::body(), PlatformText::pixels(PlatformText::body()) * 14 / 13);
    bold.setWeight(QFont::Bold);
    name_->setFont(bold);
    layout->addWidget(name_);

    version_ = centred(ui::localized("Version %@", {version()}), this);
    version_->setFont(smallFont());
    layout->addWidget(version_);

    // For translators: the font and licence names stay as they are.
    credits_ = centred(ui::localized("Fraunces, Inter, Archivo Black and Playfair Display: SIL Open Font License."), this);
    credits_->setFont(smallFont());
    credits_->setWordWrap(true);
    keepTextColour(*credits_, StudioPalette::secondaryInk);
    layout->addSpacing(4);
    layout->addWidget(credits_);

    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace rirazovar

#include "app/design/text_style_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/base/app_folders.h"
#include "app/base/capitalized_words.h"
#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/base/qt_text.h"
#include "app/design/wording_field.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/button_look.h"
#include "app/studio/choice_tile.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/sidebar_popover.h"
#include "engine/core/engine_error.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

namespace {

QPushButton* stepButton(const char* symbol, const QString& help, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(SystemImage::icon(symbol));
    button->setIconSize(QSize(12, 12));
    button->setFixedSize(26, 42);
    button->setToolTip(plainToolTip(help));
    button->setAccessibleName(help);
    ChoiceTile::apply(*button, false, 6);
    return button;
}

}  // namespace

QString posterTitle(const StudioSession& session)
{
    try {
        const JSON texts = Engine::posterText(session.layout(), session.settings());
        if (const JSON* title = texts.find("title"); title != nullptr)
            if (const auto value = title->asStringView())
                return WordingField::trimmed(qtext(*value));
    } catch (const EngineError&) {
    }
    return {};
}

QString TextStylePicker::styleName(QAnyStringView id)
{
    // Each name a literal of its own, so that the catalogue check sees it.
    if (id == QLatin1String("modern"))
        return ui::localized("Modern");
    if (id == QLatin1String("classic"))
        return ui::localized("Classic");
    if (id == QLatin1String("quiet"))
        return ui::localized("Quiet");
    if (id == QLatin1String("festive"))
        return ui::localized("Festive");
    if (id == QLatin1String("light"))
        return ui::localized("Light");
    if (id == QLatin1String("editorial"))
        return ui::localized("Editorial");
    return capitalizedWords(id.toString());
}

double TextStylePicker::previewSize(const TextStyle& style) { return std::round(style.name.size * 15.0 / 70.0); }

const std::map<std::string, Font, std::less<>>& TextStylePicker::previewFonts()
{
    static const std::map<std::string, Font, std::less<>> fonts = [] {
        std::map<std::string, Font, std::less<>> result;
        const std::filesystem::path assets = appResourcesFolder() / "assets";
        for (const TextStyle& style : TextStyle::all()) {
            try {
                result.emplace(style.id, style.nameFont(previewSize(style), assets));
            } catch (const EngineError&) {
                // Drawn in the desktop's font instead.
            }
        }
        return result;
    }();
    return fonts;
}

LetteringFace TextStylePicker::previewFont(const TextStyle& style)
{
    QFont fallback = PlatformText::sized(QApplication::font(), previewSize(style));
    fallback.setWeight(QFont::DemiBold);
    const auto& fonts = previewFonts();
    if (const auto found = fonts.find(style.id); found != fonts.end())
        return {found->second, fallback};
    return {std::nullopt, fallback};
}

TextStylePicker::TextStylePicker(StudioSession& session, QWidget* parent) : QWidget(parent), session_(&session)
{
    setObjectName(QStringLiteral("textStylePicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    previous_ = stepButton("chevron.left", ui::localized("Previous text style"), this);
    previous_->setObjectName(QStringLiteral("previousStyle"));
    connect(previous_, &QAbstractButton::clicked, this, [this] { step(-1); });

    styleButton_ = new ContentButton(this);
    styleButton_->setObjectName(QStringLiteral("styleButton"));
    styleButton_->setFixedHeight(42);
    const QString help = ui::localized("Lettering for the name, the caption and the small line");
    styleButton_->setToolTip(plainToolTip(help));
    styleButton_->setAccessibleName(help);
    setAccessibleValue(*styleButton_, QString());
    ChoiceTile::apply(*styleButton_, false, 6);
    auto* label = new QHBoxLayout(styleButton_);
    label->setContentsMargins(8, 0, 8, 0);
    label->setSpacing(6);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->setContentsMargins(0, 0, 0, 0);
    preview_ = new LetteringLine(styleButton_);
    preview_->setObjectName(QStringLiteral("stylePreview"));
    preview_->setMinimumScale(0.5);
    preview_->setAlignment(Qt::AlignCenter);
    name_ = new QLabel(styleButton_);
    name_->setObjectName(QStringLiteral("styleName"));
    name_->setTextFormat(Qt::PlainText);
    name_->setAlignment(Qt::AlignCenter);
    name_->setFont(PlatformText::caption());
    keepTextColour(*name_, StudioPalette::secondaryInk);
    lines->addStretch(1);
    lines->addWidget(preview_);
    lines->addWidget(name_);
    lines->addStretch(1);
    label->addLayout(lines, 1);
    auto* chevron = new QLabel(styleButton_);
    chevron->setPixmap(SystemImage::pixmap("chevron.down", 10, StudioPalette::secondaryInk.resolved(), devicePixelRatioF()));
    label->addWidget(chevron, 0, Qt::AlignVCenter);
    connect(styleButton_, &QAbstractButton::clicked, this, [this] { setShowingStyles(!showingStyles()); });

    next_ = stepButton("chevron.right", ui::localized("Next text style"), this);
    next_->setObjectName(QStringLiteral("nextStyle"));
    connect(next_, &QAbstractButton::clicked, this, [this] { step(1); });

    row->addWidget(previous_);
    row->addWidget(styleButton_, 1);
    row->addWidget(next_);

    connect(&session, &StudioSession::layoutChanged, this, &TextStylePicker::refresh);
    connect(&session, &StudioSession::settingsChanged, this, &TextStylePicker::refresh);
    connect(&session, &StudioSession::jobChanged, this, &TextStylePicker::refresh);
    refresh();
}

std::optional<TextStyle> TextStylePicker::currentStyle() const
{
    if (!session_)
        return std::nullopt;
    const auto id = TextStyle::idOf(session_->layout());
    if (!id)
        return std::nullopt;
    for (const TextStyle& style : TextStyle::all())
        if (style.id == *id)
            return style;
    return std::nullopt;
}

QString TextStylePicker::previewText() const
{
    const QString title = session_ ? posterTitle(*session_) : QString();
    if (title.isEmpty())
        return QStringLiteral("Aa");
    const auto style = currentStyle();
    return style && style->name.upper ? QLocale().toUpper(title) : title;
}

double TextStylePicker::previewTracking() const
{
    const auto style = currentStyle();
    return style ? style->name.tracking * previewSize(*style) : 0;
}

QString TextStylePicker::shownName() const
{
    const auto style = currentStyle();
    return style ? styleName(qtext(style->id)) : ui::localized("Original style");
}

void TextStylePicker::refresh()
{
    if (!session_)
        return;
    const auto style = currentStyle();
    if (style) {
        preview_->setFace(previewFont(*style));
    } else {
        preview_->setFace(LetteringFace{std::nullopt, PlatformText::body()});
    }
    preview_->setText(previewText());
    preview_->setTracking(previewTracking());
    name_->setText(shownName());
    setAccessibleValue(*styleButton_, shownName());
    const bool busy = session_->job().busy;
    for (QWidget* part : std::initializer_list<QWidget*>{previous_, styleButton_, next_})
        part->setEnabled(!busy);
}

void TextStylePicker::step(int delta)
{
    if (!session_)
        return;
    const auto ids = TextStyle::ids();
    const int count = static_cast<int>(ids.size());
    const auto current = TextStyle::idOf(session_->layout());
    int index = delta > 0 ? -1 : 0;
    if (current)
        for (int i = 0; i < count; ++i)
            if (ids[static_cast<std::size_t>(i)] == *current)
                index = i;
    const int next = ((index + delta) % count + count) % count;
    session_->run(QStringLiteral("render"),
                  JSON::object({{"text_style", JSON(std::string(ids[static_cast<std::size_t>(next)]))}}));
}

void TextStylePicker::choose(const std::string& id)
{
    setShowingStyles(false);
    if (!session_)
        return;
    const auto current = TextStyle::idOf(session_->layout());
    if (current && *current == id)
        return;
    session_->run(QStringLiteral("render"), JSON::object({{"text_style", JSON(id)}}));
}

std::vector<QAbstractButton*> TextStylePicker::popoverRows() const
{
    std::vector<QAbstractButton*> rows;
    if (popover_)
        for (QObject* child : popover_->children())
            if (auto* row = qobject_cast<QAbstractButton*>(child))
                rows.push_back(row);
    return rows;
}

void TextStylePicker::setShowingStyles(bool showing)
{
    if (showing == showingStyles())
        return;
    if (!showing) {
        if (popover_)
            popover_->close();
        return;
    }
    // Made afresh at each opening, so the check mark is on the style in use.
    delete popover_;
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("stylePopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setAutoFillBackground(true);
    popover->setFixedWidth(240);
    auto* rows = new QVBoxLayout(popover);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(2);
    const auto current = TextStyle::idOf(session_ ? std::optional<JSON>(session_->layout()) : std::nullopt);
    for (const TextStyle& style : TextStyle::all()) {
        auto* row = new PopoverRow(popover);
        row->setObjectName(QStringLiteral("style-") + qtext(style.id));
        row->setMinimumHeight(38);
        row->setAccessibleName(styleName(qtext(style.id)));
        const bool chosen = current && *current == style.id;
        setAccessibleValue(*row, chosen ? QStringLiteral("chosen") : QString());
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 8, 8, 8);
        auto* name = new LetteringLine(row);
        name->setFace(previewFont(style));
        name->setText(styleName(qtext(style.id)));
        keepTextColour(*name, StudioPalette::ink);
        layout->addWidget(name, 1);
        if (chosen) {
            auto* check = new QLabel(row);
            check->setObjectName(QStringLiteral("checkmark"));
            check->setPixmap(SystemImage::pixmap("checkmark", 14, StudioPalette::coral.resolved(), devicePixelRatioF()));
            layout->addWidget(check, 0, Qt::AlignVCenter);
        }
        connect(row, &QAbstractButton::clicked, this, [this, id = style.id] { choose(id); });
        rows->addWidget(row);
    }
    popover_ = popover;
    connect(popover, &QObject::destroyed, styleButton_, [button = styleButton_] { ChoiceTile::apply(*button, false, 6); });
    popover->adjustSize();
    const QPoint below = styleButton_->mapToGlobal(QPoint(styleButton_->width() / 2, styleButton_->height() + 4));
    popover->move(below.x() - popover->width() / 2, below.y());
    ChoiceTile::apply(*styleButton_, true, 6);
    popover->show();
}

}  // namespace rirazovar

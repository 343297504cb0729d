#include "app/design/caption_face_picker.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/base/app_folders.h"
#include "app/base/capitalized_words.h"
#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/button_look.h"
#include "app/studio/choice_style.h"
#include "app/studio/sidebar/accessible_value.h"
#include "engine/core/engine_error.h"

namespace rirazovar {

namespace {

double previewSize(const CaptionStyle& face) { return face.line.upper ? 11 : 14; }

}  // namespace

QString CaptionFacePicker::faceName(QStringView id)
{
    static const std::pair<const char*, const char*> names[] = {
        {"italic", "Italic"}, {"serif-italic", "Serif italic"}, {"plain", "Plain"}, {"capitals", "Capitals"}};
    for (const auto& [key, name] : names)
        if (id == QLatin1String(key))
            return ui::localized(name);
    return capitalizedWords(id);
}

const std::map<std::string, Font, std::less<>>& CaptionFacePicker::previewFonts()
{
    static const std::map<std::string, Font, std::less<>> fonts = [] {
        std::map<std::string, Font, std::less<>> result;
        const std::filesystem::path assets = appResourcesFolder() / "assets";
        for (const CaptionStyle& face : CaptionStyle::all()) {
            try {
                result.emplace(face.id, face.font(previewSize(face), assets));
            } catch (const EngineError&) {
                // Drawn in the desktop's font instead.
            }
        }
        return result;
    }();
    return fonts;
}

LetteringFace CaptionFacePicker::previewFont(const CaptionStyle& face)
{
    const QFont fallback = PlatformText::sized(QApplication::font(), 13);
    const auto& fonts = previewFonts();
    if (const auto found = fonts.find(face.id); found != fonts.end())
        return {found->second, fallback};
    return {std::nullopt, fallback};
}

CaptionFacePicker::CaptionFacePicker(StudioSession& session, bool hasCaption, QWidget* parent)
    : QWidget(parent), session_(&session), hasCaption_(hasCaption)
{
    setObjectName(QStringLiteral("captionFacePicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    grid_ = new QWidget(this);
    auto* grid = new QGridLayout(grid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int index = 0;
    for (const CaptionStyle& face : CaptionStyle::all()) {
        auto* tile = new ContentButton(grid_);
        tile->setObjectName(QStringLiteral("face-") + qtext(face.id));
        tile->setMinimumHeight(28);
        tile->setMinimumWidth(10);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString name = faceName(qtext(face.id));
        tile->setAccessibleName(name);
        setAccessibleValue(*tile, QString());
        auto* layout = new QHBoxLayout(tile);
        layout->setContentsMargins(6, 4, 6, 4);
        auto* label = new LetteringLine(tile);
        label->setFace(previewFont(face));
        label->setText(face.line.upper ? QLocale().toUpper(name) : name);
        label->setTracking(face.line.upper ? 1 : 0);
        label->setMinimumScale(0.7);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        ChoiceStyle::apply(*tile, false);
        connect(tile, &QAbstractButton::clicked, this, [this, id = face.id] {
            if (!session_)
                return;
            const auto stored = CaptionStyle::idOf(session_->layout());
            if (stored && *stored == id)
                return;
            session_->run(QStringLiteral("render"), JSON::object({{"caption_style", JSON(id)}}));
        });
        grid->addWidget(tile, index / 2, index % 2);
        tiles_.push_back(tile);
        ++index;
    }
    column->addWidget(grid_);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setFont(PlatformText::callout());
    keepTextColour(*hint_, StudioPalette::secondaryInk);
    column->addWidget(hint_);

    connect(&session, &StudioSession::layoutChanged, this, &CaptionFacePicker::refresh);
    connect(&session, &StudioSession::jobChanged, this, &CaptionFacePicker::refresh);
    refresh();
}

std::string CaptionFacePicker::currentFace() const
{
    if (!session_)
        return CaptionStyle::defaultID(std::nullopt);
    if (auto stored = CaptionStyle::idOf(session_->layout()))
        return *stored;
    return CaptionStyle::defaultID(TextStyle::idOf(session_->layout()));
}

void CaptionFacePicker::setHasCaption(bool hasCaption)
{
    if (hasCaption == hasCaption_)
        return;
    hasCaption_ = hasCaption;
    refresh();
}

void CaptionFacePicker::refresh()
{
    if (!session_)
        return;
    const bool styled = TextStyle::idOf(session_->layout()).has_value();
    grid_->setEnabled(hasCaption_ && styled && !session_->job().busy);
    const std::string current = currentFace();
    const auto faces = CaptionStyle::all();
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const bool chosen = hasCaption_ && styled && faces[i].id == current;
        ChoiceStyle::apply(*tiles_[i], chosen);
        setAccessibleValue(*tiles_[i], chosen ? QStringLiteral("chosen") : QString());
    }
    if (!hasCaption_)
        hint_->setText(ui::localized("Type a caption to choose its lettering."));
    else if (!styled)
        hint_->setText(ui::localized("Choose a lettering style above first."));
    hint_->setVisible(!hasCaption_ || !styled);
}

}  // namespace rirazovar

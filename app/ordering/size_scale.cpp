#include "app/ordering/size_scale.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

// The person: left edge, bottom, width, height and corner radius in centimetres; the head is an
// ellipse. Painted in this order.
const SizeScale::Shape personShapes[] = {
    {{10, 146, 24, 24}, 0, true},   // head
    {{0, 92, 7, 52}, 3.5, false},   // left arm
    {{37, 92, 7, 52}, 3.5, false},  // right arm
    {{8.5, 86, 27, 60}, 9, false},  // body
    {{18, 140, 8, 8}, 2, false},    // neck
    {{10, 0, 11.5, 92}, 5, false},  // left leg
    {{22.5, 0, 11.5, 92}, 5, false},  // right leg
};

// Right of the person (44 cm) and a gap of 22 cm the papers have the scene to themselves, but for a
// margin of 4 cm at the right: the person, the gap and the margin make 70 cm.
constexpr double freeLeft = 66;
constexpr double besidePaper = 70;
constexpr double headroom = 6;

std::optional<QSizeF> centimetres(std::string_view paper, bool portrait)
{
    const auto millimetres = Engine::paperMillimetres(paper, portrait);
    if (!millimetres)
        return std::nullopt;
    return QSizeF(millimetres->width / 10, millimetres->height / 10);
}

// A paper of the size hung on the scene's centre line, centred 1.50 m above the floor.
QRectF hung(double centre, QSizeF size)
{
    return {centre - size.width() / 2, SizeScale::hangingHeight - size.height() / 2, size.width(), size.height()};
}

// A size scale reads as one image, its label the spoken description.
class SizeScaleAccessible : public QAccessibleWidget {
public:
    explicit SizeScaleAccessible(QWidget* scale) : QAccessibleWidget(scale, QAccessible::Graphic) {}
};

QAccessibleInterface* sizeScaleInterface(const QString&, QObject* object)
{
    if (auto* scale = qobject_cast<SizeScale*>(object))
        return new SizeScaleAccessible(scale);
    return nullptr;
}

}  // namespace

QRectF SizeScale::Scene::onCanvas(const QRectF& centimetres, double height) const
{
    const double floor = height - 1;
    return {centimetres.x() * scale, floor - (centimetres.y() + centimetres.height()) * scale,
            centimetres.width() * scale, centimetres.height() * scale};
}

QSizeF SizeScale::world(const std::vector<std::string>& papers, bool portrait)
{
    std::optional<double> widest;
    std::optional<double> tallest;
    for (const auto& paper : papers) {
        if (const auto size = centimetres(paper, portrait)) {
            widest = std::max(widest.value_or(size->width()), size->width());
            tallest = std::max(tallest.value_or(size->height()), size->height());
        }
    }
    if (!widest)  // as for a paper 60 cm wide, a little higher than the person needs
        return {60 + besidePaper, 177};
    return {*widest + besidePaper, std::max(*tallest / 2 + hangingHeight, personHeight) + headroom};
}

QString SizeScale::describe(std::string_view paper, bool portrait)
{
    const QString label = qtext(Engine::paperLabel(paper));
    const auto size = Engine::paperCentimetres(paper, portrait);
    if (!size)
        return label;
    return label + QStringLiteral(", ") +
           ui::localized("%lld by %lld cm", {QString::number(size->width), QString::number(size->height)});
}

QString SizeScale::accessibilityText(std::string_view paper, bool portrait, const std::vector<std::string>& others)
{
    const QString lead = ui::localized("A person of 1.70 m beside a poster of %@", {describe(paper, portrait)});
    QStringList outlines;
    for (const auto& other : others)
        if (other != paper)
            outlines.append(describe(other, portrait));
    if (outlines.isEmpty())
        return lead + u'.';
    return ui::localized("%@, and the outline of %@", {lead, outlines.join(QStringLiteral("; "))});
}

SizeScale::Scene SizeScale::scene(const Fields& fields, QSizeF canvas)
{
    Scene scene;
    scene.neutral = fields.neutral;
    if (fields.world) {
        scene.world = *fields.world;
    } else {
        std::vector<std::string> papers{fields.paper};
        papers.insert(papers.end(), fields.others.begin(), fields.others.end());
        scene.world = world(papers, fields.portrait);
    }
    scene.scale = std::min(canvas.width() / scene.world.width(), canvas.height() / scene.world.height());
    scene.person.assign(std::begin(personShapes), std::end(personShapes));

    const auto poster = centimetres(fields.paper, fields.portrait);
    if (!poster)
        return scene;
    // The middle of the free area right of the person, from 66 cm to 4 cm before the scene's edge.
    const double centre = (scene.world.width() - besidePaper) / 2 + freeLeft;
    scene.poster = hung(centre, *poster);
    if (fields.neutral) {
        scene.poster->moveLeft(freeLeft);
        return scene;
    }
    for (const auto& other : fields.others)
        if (other != fields.paper)
            if (const auto size = centimetres(other, fields.portrait))
                scene.outlines.push_back(hung(centre, *size));
    return scene;
}

SizeScale::SizeScale(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields))
{
    static const bool accessible = (QAccessible::installFactory(&sizeScaleInterface), true);
    (void)accessible;
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(accessibilityText(fields_.paper, fields_.portrait,
                                        fields_.neutral ? std::vector<std::string>{} : fields_.others));
    repaintOnAppearance(this);
}

void SizeScale::setFields(Fields fields)
{
    fields_ = std::move(fields);
    setAccessibleName(accessibilityText(fields_.paper, fields_.portrait,
                                        fields_.neutral ? std::vector<std::string>{} : fields_.others));
    updateGeometry();
    update();
}

QSizeF SizeScale::sceneWorld() const { return scene(fields_, QSizeF(1, 1)).world; }

int SizeScale::heightForWidth(int width) const
{
    const QSizeF world = sceneWorld();
    return static_cast<int>(std::lround(width * world.height() / world.width()));
}

QSize SizeScale::sizeHint() const
{
    constexpr double height = 120;
    const QSizeF world = sceneWorld();
    return {static_cast<int>(std::lround(height * world.width() / world.height())), static_cast<int>(height)};
}

void SizeScale::paintEvent(QPaintEvent*)
{
    const Scene drawn = scene(fields_, size());
    const double height = this->height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double floor = height - 1;
    painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
    painter.drawLine(QPointF(0, floor), QPointF(drawn.world.width() * drawn.scale, floor));

    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::tertiaryInk.resolved());
    for (const Shape& shape : drawn.person) {
        const QRectF frame = drawn.onCanvas(shape.frame, height);
        if (shape.ellipse)
            painter.drawEllipse(frame);
        else
            painter.drawRoundedRect(frame, shape.radius * drawn.scale, shape.radius * drawn.scale);
    }
    if (!drawn.poster)
        return;

    const QRectF poster = drawn.onCanvas(*drawn.poster, height);
    painter.setBrush(Qt::NoBrush);
    if (drawn.neutral) {
        painter.fillRect(poster, StudioPalette::primaryLabel.withOpacity(0.08).resolved());
        painter.setPen(QPen(StudioPalette::secondaryInk.resolved(), 1));
        painter.drawRect(poster.adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    painter.fillRect(poster, StudioPalette::coralWash.resolved());
    QPen dashed(StudioPalette::tertiaryInk.resolved(), 1, Qt::CustomDashLine, Qt::FlatCap);
    dashed.setDashPattern({4, 3});  // in pen widths: 4 points drawn, 3 left out
    painter.setPen(dashed);
    for (const QRectF& outline : drawn.outlines)
        painter.drawRect(drawn.onCanvas(outline, height).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(StudioPalette::coral.resolved(), 1.5));
    painter.drawRect(poster.adjusted(0.75, 0.75, -0.75, -0.75));
}

}  // namespace rirazovar

// The offers of the order panel as the buyer reads them: where each is printed, when it arrives, what it
// is framed with, which one is cheapest or fastest, and what the prices include.
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <utility>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/ordering/delivery_countries.h"
#include "app/ordering/print_order_panel.h"
#include "engine/core/calendar_day.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

// The user's calendar (its weekend) in the user's time zone.
std::unique_ptr<icu::Calendar> currentCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

// The day an instant falls on in the user's time zone, as the Gregorian calendar counts it.
QDate localDay(DeliveryWindow::Date instant)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    calendar.setTime(static_cast<UDate>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count()),
                     status);
    const QDate day(calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_MONTH, status) + 1,
                    calendar.get(UCAL_DATE, status));
    return U_SUCCESS(status) ? day : PrintOrderPanel::distantFuture;
}

}  // namespace

QDate PrintOrderPanel::latestArrival(const JSON& offer, DeliveryWindow::Date now)
{
    // A written date is the day it names, wherever the buyer is.
    if (const JSON* delivery = offer.find("delivery"))
        if (const auto latest = stringMember(*delivery, "latest"))
            if (const auto day = isoCalendarDay(*latest))
                return {day->year, day->month, day->day};
    std::vector<std::int64_t> counts;
    if (const JSON* days = offer.find("delivery_days"))
        for (const JSON& element : days->asArray().value_or({}))
            if (const auto count = element.asInt())
                counts.push_back(*count);
    const auto calendar = currentCalendar();
    if (counts.size() != 2 || !calendar)
        return distantFuture;
    return localDay(DeliveryWindow::workingDays(counts[1], now, *calendar));
}

QString PrintOrderPanel::madeIn(const JSON& offer)
{
    const QString code = qtext(stringMember(offer, "made_in").value_or(""));
    if (code == QLatin1String("NL"))
        return ui::localized("Printed in the Netherlands");
    if (code == QLatin1String("GB"))
        return ui::localized("Printed in the United Kingdom");
    if (code == QLatin1String("US"))
        return ui::localized("Printed in the United States");
    if (code == QLatin1String("CZ"))
        return ui::localized("Printed in the Czech Republic");
    if (const auto name = regionName(code))
        // For translators: %@ is the name of the country where the poster is printed.
        return ui::localized("Printed in %@", {*name});
    return ui::localized("Printed by our print partner");
}

std::optional<QString> PrintOrderPanel::deliveryWindow(const JSON& offer, DeliveryWindow::Date now)
{
    const auto calendar = currentCalendar();
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    if (!calendar || !zone)
        return std::nullopt;
    const auto window = DeliveryWindow::text(offer, now, icu::Locale::getDefault(), *calendar, *zone);
    if (!window)
        return std::nullopt;
    return qtext(*window);
}

std::optional<QString> PrintOrderPanel::arrival(const JSON& offer, DeliveryWindow::Date now)
{
    const auto window = deliveryWindow(offer, now);
    if (!window)
        return std::nullopt;
    // For translators: %@ is the delivery window, "Wed, 12 Mar – Fri, 14 Mar".
    return ui::localized("Arrives %@", {*window});
}

std::optional<JSON> PrintOrderPanel::deliveryDays(const JSON& offer, DeliveryWindow::Date now)
{
    const auto calendar = currentCalendar();
    if (!calendar)
        return std::nullopt;
    const auto window = DeliveryWindow::dates(offer, now, *calendar);
    if (!window)
        return std::nullopt;
    const auto day = [](DeliveryWindow::Date instant) {
        return JSON(localDay(instant).toString(Qt::ISODate).toStdString());
    };
    return JSON::object({{"earliest", day(window->earliest)}, {"latest", day(window->latest)}});
}

std::optional<QString> PrintOrderPanel::recordedArrival(const JSON& record)
{
    const JSON* days = record.find("delivery");
    if (days == nullptr || days->kind() != JSON::Kind::object)
        return std::nullopt;
    // Written days are the days they name, whenever they are read: the moment of reading plays no part.
    return arrival(JSON::object({{"delivery", *days}}));
}

std::optional<QString> PrintOrderPanel::frameDescription(const JSON& offer, const QString& frame, std::string_view paper)
{
    if (frame == QLatin1String("none"))
        return ui::localized("Heavyweight matte art paper, delivered without a frame");
    const auto partner = stringMember(offer, "pdf_profile");
    const bool black = frame == QLatin1String("black"), white = frame == QLatin1String("white"),
               oak = frame == QLatin1String("oak");
    if (partner == "prodigi") {
        if (black)
            return ui::localized("Solid wood, satin black finish, 20 mm · acrylic glazing · ready to hang");
        if (white)
            return ui::localized("Solid wood, satin white finish, 20 mm · acrylic glazing · ready to hang");
        if (oak)
            return ui::localized("Solid wood, natural wood look, 20 mm · acrylic glazing · ready to hang");
    }
    if (partner == "printful") {
        if (black)
            return ui::localized("Ayous wood, black, 19 mm · acrylic glazing · ready to hang");
        if (white)
            return ui::localized("Ayous wood, white, 19 mm · acrylic glazing · ready to hang");
        // Its oak-look frames for the inch sizes are ayous wood; the metric ones are oak.
        if (oak && Engine::inches().count(paper) != 0)
            return ui::localized("Ayous wood, natural wood look, 19 mm · acrylic glazing · ready to hang");
        if (oak)
            return ui::localized("Solid oak, 19 mm · acrylic glazing · ready to hang");
    }

    const JSON* described = offer.find("frame");
    if (described == nullptr || described->isNull())
        return std::nullopt;
    QStringList parts;
    if (const auto material = stringMember(*described, "material"))
        parts << qtext(*material);
    if (const auto finish = stringMember(*described, "finish"))
        parts << qtext(*finish);
    if (const auto width = integerMember(*described, "width_mm"))
        parts << QString::number(*width) + QStringLiteral(" mm");
    if (const auto glazing = stringMember(*described, "glazing"))
        parts << qtext(*glazing);
    return parts.join(QStringLiteral(" · "));
}

QString PrintOrderPanel::priceNote(int copies, const QString& country)
{
    // Where prices are quoted without VAT, the note does not promise it.
    const QString upper = country.toUpper();
    const bool withoutVAT = upper == QLatin1String("GB") || upper == QLatin1String("US");
    if (copies < 2)
        return withoutVAT ? ui::localized("Prices include delivery") : ui::localized("Prices include VAT and delivery");
    const QString count = QLocale().toString(copies);
    return withoutVAT
               ? ui::localizedCount("Prices for %lld copies, delivery included", copies, {count})
               : ui::localizedCount("Prices for %lld copies, VAT and delivery included", copies, {count});
}

PrintOrderPanel::OfferList PrintOrderPanel::offerList(DeliveryWindow::Date now) const
{
    const std::vector<JSON> list = offers();
    const auto chosen = chosenOffer();
    const std::optional<QString> chosenID = chosen ? quoteID(*chosen) : std::nullopt;
    const std::optional<QString> cheapest = uniqueBest(list, priceKey);
    const std::optional<QString> fastest = uniqueBest(list, [now](const JSON& offer) { return latestArrival(offer, now); });

    std::vector<std::optional<QString>> descriptions;
    std::vector<QString> distinct;
    for (const JSON& offer : list) {
        descriptions.push_back(frameDescription(offer, frame(), paper()));
        if (descriptions.back() && std::find(distinct.begin(), distinct.end(), *descriptions.back()) == distinct.end())
            distinct.push_back(*descriptions.back());
    }

    OfferList result;
    if (distinct.size() == 1)
        result.sharedDescription = distinct.front();
    for (std::size_t index = 0; index < list.size(); ++index) {
        const JSON& offer = list[index];
        OfferLine line;
        line.offer = offer;
        line.quoteID = quoteID(offer);
        line.madeIn = madeIn(offer);
        if (line.quoteID && line.quoteID == cheapest)
            line.badge = Badge{Badge::Kind::bestPrice, ui::localized("Best price")};
        else if (stringMember(offer, "shipping") == "express")
            line.badge = Badge{Badge::Kind::express, ui::localized("Express")};
        else if (line.quoteID && line.quoteID == fastest)
            line.badge = Badge{Badge::Kind::fastest, ui::localized("Fastest")};
        if (const auto cents = integerMember(offer, "price_cents")) {
            const auto currency = stringMember(offer, "currency");
            line.price = PrintOrderSheet::price(*cents, currency ? std::optional<QString>(qtext(*currency)) : std::nullopt);
        }
        line.arrival = arrival(offer, now);
        if (distinct.size() > 1)
            line.description = descriptions[index];
        line.chosen = chosen.has_value() && line.quoteID == chosenID;
        result.lines.push_back(std::move(line));
    }
    return result;
}

}  // namespace rirazovar

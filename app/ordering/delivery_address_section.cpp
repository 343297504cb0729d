#include "app/ordering/delivery_address_section.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/look/appearance.h"
#include "app/look/rounded_box.h"
#include "app/look/studio_fonts.h"
#include "app/maker/maker_section_label.h"
#include "app/ordering/delivery_countries.h"
#include "app/ordering/link_row.h"
#include "app/ordering/order_field.h"
#include "app/ordering/order_text.h"
#include "app/ordering/print_order_panel.h"
#include "app/studio/button_look.h"
#include "app/studio/quiet_link.h"
#include "app/studio/studio_divider.h"
#include "engine/print/catalog.h"

namespace rirazovar {

namespace {

// The faint rounded box the address's summary and the suggestions sit in.
QWidget* washBox(QWidget* parent)
{
    auto* box = new RoundedBox(StudioPalette::faintFill, DeliveryAddressSection::boxCornerRadius, parent);
    repaintOnAppearance(box);
    return box;
}

}  // namespace

DeliveryAddressSection::DeliveryAddressSection(PrintOrderPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel), country_(new QComboBox(this)), scope_(nullptr),
      name_(orderField(ui::localized("Name"), this)), summary_(washBox(this)), summaryText_(nullptr),
      change_(new QuietLink(ui::localized("Change"), false, [this] { panel_.changeAddress(); }, summary_)),
      fields_(new QWidget(this)), street_(orderField(ui::localized("Street and number"), fields_)),
      secondLine_(orderField(ui::localized("Address line 2 (optional)"), fields_)),
      postcode_(orderField(ui::localized("Postcode"), fields_)), city_(orderField(ui::localized("City"), fields_)),
      state_(orderField(ui::localized("State"), fields_)), search_(new QWidget(this)), query_(new QLineEdit(search_)),
      suggestionBox_(washBox(search_)), phoneRow_(new QWidget(this)),
      phone_(orderField(ui::localized("Phone (optional, for the courier)"), phoneRow_)),
      byHand_(new QuietLink(ui::localized("Enter the address by hand"), false, [this] { panel_.enterAddressByHand(); })),
      searchAgain_(new QuietLink(ui::localized("Search for the address"), false, [this] { panel_.searchForAddress(); })),
      addPhone_(new QuietLink(ui::localized("Add a phone number for the courier"), false,
                              [this] { panel_.setShowPhone(true); }))
{
    setObjectName(QStringLiteral("deliverTo"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto* heading = new QHBoxLayout;
    heading->addWidget(sectionLabelView(ui::localized("Deliver to"), this), 0, Qt::AlignVCenter);
    heading->addStretch(1);
    country_->setObjectName(QStringLiteral("country"));
    country_->setAccessibleName(ui::localized("Country"));
    country_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    heading->addWidget(country_);
    column->addLayout(heading);

    scope_ = orderText(qtext(Catalog::printDeliveryScope()), PlatformText::body(), StudioPalette::secondaryInk, this);
    scope_->setVisible(!scope_->text().isEmpty());
    column->addWidget(scope_);
    name_->setObjectName(QStringLiteral("name"));
    column->addWidget(name_);

    // Summary: the address on one line, and "Change".
    summary_->setObjectName(QStringLiteral("addressSummary"));
    auto* summaryLine = new QHBoxLayout(summary_);
    summaryLine->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    summaryText_ = orderText(QString(), PlatformText::body(), std::nullopt, summary_);
    summaryLine->addWidget(summaryText_, 1);
    change_->setObjectName(QStringLiteral("change"));
    summaryLine->addWidget(change_, 0, Qt::AlignVCenter);
    column->addWidget(summary_);

    // Fields: street, second line, postcode and city, and the state for the US.
    fields_->setObjectName(QStringLiteral("addressFields"));
    auto* fieldColumn = new QVBoxLayout(fields_);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(spacing);
    street_->setObjectName(QStringLiteral("street"));
    fieldColumn->addWidget(street_);
    secondLine_->setObjectName(QStringLiteral("line2"));
    fieldColumn->addWidget(secondLine_);
    auto* town = new QHBoxLayout;
    town->setSpacing(spacing);
    postcode_->setObjectName(QStringLiteral("postcode"));
    postcode_->setFixedWidth(postcodeWidth);
    town->addWidget(postcode_);
    city_->setObjectName(QStringLiteral("city"));
    town->addWidget(city_, 1);
    fieldColumn->addLayout(town);
    state_->setObjectName(QStringLiteral("state"));
    fieldColumn->addWidget(state_);
    column->addWidget(fields_);

    // Search: the search field and the suggestions under it.
    search_->setObjectName(QStringLiteral("addressSearch"));
    auto* searchColumn = new QVBoxLayout(search_);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(spacing);
    query_->setObjectName(QStringLiteral("query"));
    query_->setAccessibleName(ui::localized("Address"));
    query_->setPlaceholderText(ui::localized("Start typing the address"));
    searchColumn->addWidget(query_);
    suggestionBox_->setObjectName(QStringLiteral("suggestions"));
    auto* suggestionColumn = new QVBoxLayout(suggestionBox_);
    suggestionColumn->setContentsMargins(0, 0, 0, 0);
    suggestionColumn->setSpacing(0);
    searchColumn->addWidget(suggestionBox_);
    column->addWidget(search_);

    // The phone, once asked for.
    auto* phoneColumn = new QVBoxLayout(phoneRow_);
    phoneColumn->setContentsMargins(0, 0, 0, 0);
    phoneColumn->setSpacing(spacing);
    phone_->setObjectName(QStringLiteral("phone"));
    phoneColumn->addWidget(phone_);
    phoneColumn->addWidget(orderText(ui::localized("The courier can call you if nobody is home."),
                                     PlatformText::body(), StudioPalette::secondaryInk, phoneRow_));
    column->addWidget(phoneRow_);

    auto* links = new QWidget(this);
    auto* flow = new LinkRow(links);
    for (QuietLink* link : {byHand_, searchAgain_, addPhone_}) {
        link->setParent(links);
        flow->addWidget(link);
    }
    byHand_->setObjectName(QStringLiteral("byHand"));
    searchAgain_->setObjectName(QStringLiteral("searchAgain"));
    addPhone_->setObjectName(QStringLiteral("addPhone"));
    column->addWidget(links);

    // Typing writes the panel's address, field by field.
    const auto bind = [this](QLineEdit* edit, QString PrintOrderSheet::Address::*member) {
        connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            PrintOrderSheet::Address address = panel_.address();
            address.*member = text;
            panel_.setAddress(std::move(address));
        });
    };
    bind(name_, &PrintOrderSheet::Address::name);
    bind(street_, &PrintOrderSheet::Address::line1);
    bind(secondLine_, &PrintOrderSheet::Address::line2);
    bind(postcode_, &PrintOrderSheet::Address::postalCode);
    bind(city_, &PrintOrderSheet::Address::city);
    bind(state_, &PrintOrderSheet::Address::state);
    bind(phone_, &PrintOrderSheet::Address::phone);
    connect(query_, &QLineEdit::textEdited, &panel_, &PrintOrderPanel::setQuery);
    connect(query_, &QLineEdit::returnPressed, &panel_, &PrintOrderPanel::chooseFirstSuggestion);
    connect(country_, &QComboBox::activated, this, [this](int index) {
        panel_.setCountry(country_->itemData(index).toString());
    });

    connect(&panel_, &PrintOrderPanel::printChanged, this, &DeliveryAddressSection::followCountries);
    connect(&panel_, &PrintOrderPanel::countryChanged, this, &DeliveryAddressSection::followCountries);
    connect(&panel_, &PrintOrderPanel::countryChanged, this, &DeliveryAddressSection::followAddress);
    connect(&panel_, &PrintOrderPanel::addressChanged, this, &DeliveryAddressSection::followAddress);
    connect(&panel_.lookup(), &AddressLookup::resultsChanged, this, &DeliveryAddressSection::followSuggestions);
    followCountries();
    followAddress();
    followSuggestions();
}

void DeliveryAddressSection::followCountries()
{
    const std::vector<QString> codes = panel_.countries();
    const QSignalBlocker quiet(country_);
    country_->clear();
    for (const QString& code : codes)
        country_->addItem(regionName(code).value_or(code), code);
    // A country the paper does not go to (until the panel appears and moves it) is shown as it is.
    int current = country_->findData(panel_.country());
    if (current < 0) {
        country_->addItem(regionName(panel_.country()).value_or(panel_.country()), panel_.country());
        current = country_->count() - 1;
    }
    country_->setCurrentIndex(current);
}

void DeliveryAddressSection::followAddress()
{
    const PrintOrderSheet::Address& address = panel_.address();
    const PrintOrderPanel::AddressMode mode = panel_.addressMode();
    showValue(*name_, address.name);
    summaryText_->setText(PrintOrderPanel::addressSummary(address));
    summary_->setVisible(mode == PrintOrderPanel::AddressMode::summary);
    showValue(*street_, address.line1);
    showValue(*secondLine_, address.line2);
    showValue(*postcode_, address.postalCode);
    showValue(*city_, address.city);
    showValue(*state_, address.state);
    state_->setVisible(panel_.country() == QLatin1String("US"));
    fields_->setVisible(mode == PrintOrderPanel::AddressMode::fields);
    showValue(*query_, panel_.query());
    search_->setVisible(mode == PrintOrderPanel::AddressMode::search);
    showValue(*phone_, address.phone);
    const bool phone = panel_.showPhone() || !address.phone.isEmpty();
    phoneRow_->setVisible(phone);

    // The links between the modes exist only where there is an address search.
    byHand_->setVisible(mode == PrintOrderPanel::AddressMode::search);
    searchAgain_->setVisible(mode == PrintOrderPanel::AddressMode::fields && panel_.lookup().canSearch());
    addPhone_->setVisible(!phone);
}

void DeliveryAddressSection::followSuggestions()
{
    // A suggestion may be the one whose click emptied the list: it goes once its click is over.
    auto* column = static_cast<QVBoxLayout*>(suggestionBox_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    suggestionButtons_.clear();
    for (const AddressLookup::Completion& completion : panel_.lookup().results()) {
        auto* button = new ContentButton(suggestionBox_);
        button->setAccessibleName(completion.subtitle.isEmpty() ? completion.title
                                                                 : completion.title + QStringLiteral(", ") + completion.subtitle);
        auto* lines = new QVBoxLayout(button);
        lines->setContentsMargins(boxPadding, 5, boxPadding, 5);
        lines->setSpacing(1);
        lines->addWidget(orderText(completion.title, PlatformText::body(), StudioPalette::ink, button));
        if (!completion.subtitle.isEmpty())
            lines->addWidget(orderText(completion.subtitle, PlatformText::caption(), StudioPalette::secondaryInk, button));
        connect(button, &QAbstractButton::clicked, this, [this, completion] { (void)panel_.choose(completion); });
        column->addWidget(button);
        button->show();
        auto* divider = new StudioDivider(suggestionBox_);
        column->addWidget(divider);
        divider->show();
        suggestionButtons_.push_back(button);
    }
    suggestionBox_->setVisible(!suggestionButtons_.empty());
}

}  // namespace rirazovar

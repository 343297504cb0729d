#pragma once
// The application's client of the maker's shop service. So far: the language the shop speaks to the user,
// and the addresses of the shop's legal pages on the maker's website.
#include <QString>
#include <QUrl>

namespace rirazovar::Purchases {

// The two-letter language of the shop (prices, terms, legal pages): the running interface language when
// it is one of en, nl, es, de, fr, pt, it, else "en".
[[nodiscard]] QString languageCode();

// The host of the maker's website: the build's default web host.
// Comes with "The application's shop client, the print order records and the terms-of-sale consent": the
// host of the service's base address with "api." made "www.", when a base is set.
[[nodiscard]] QString websiteHost();

// The name of a legal page ("terms", "privacy", "withdraw", "company") in the addresses of a language's
// pages: "withdraw" is "widerruf" in German. A page the table does not know keeps its own name.
[[nodiscard]] QString legalPageSlug(const QString& language, const QString& page);

// The https address of a legal page in the shop's language: the website host, the language, the page's
// name in that language, and a final slash ("https://<host>/de/widerruf/").
[[nodiscard]] QUrl websiteURL(const QString& page);

}  // namespace rirazovar::Purchases

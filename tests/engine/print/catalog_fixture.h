#pragma once
// Tests of the shop catalogue: each test states its catalogue, language, paper system and user locale,
// and gets the process's own back afterwards.
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "engine/print/catalog.h"

namespace rirazovar::testing {

class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLocate_ = Catalog::locate;
        savedLanguage_ = Catalog::locale;
        savedUSPaper_ = Catalog::usPaper;
        savedRaw_ = Catalog::raw();
        savedLocale_ = icu::Locale::getDefault();
        useLanguage("en");
        useUSPaper(false);
        useLocale("en_NL");
        Catalog::setRaw(std::nullopt);
    }

    void TearDown() override
    {
        Catalog::locate = savedLocate_;
        Catalog::locale = savedLanguage_;
        Catalog::usPaper = savedUSPaper_;
        Catalog::setRaw(savedRaw_);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }

    // The catalogue document, parsed from JSON text.
    static void useCatalogue(std::string_view text) { Catalog::setRaw(JSON::parse(text)); }
    static void useLanguage(std::string language)
    {
        Catalog::locale = [language] { return language; };
    }
    static void useUSPaper(bool us)
    {
        Catalog::usPaper = [us] { return us; };
    }
    // The user's locale ("de_DE", "en_US").
    static void useLocale(const char* name)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
        ASSERT_TRUE(U_SUCCESS(status)) << name;
    }

private:
    decltype(Catalog::locate) savedLocate_;
    decltype(Catalog::locale) savedLanguage_;
    decltype(Catalog::usPaper) savedUSPaper_;
    std::optional<JSON> savedRaw_;
    icu::Locale savedLocale_;
};

}  // namespace rirazovar::testing

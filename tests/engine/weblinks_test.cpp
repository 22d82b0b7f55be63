#include "info/weblinks.hpp"

#include <gtest/gtest.h>

using namespace yp;

TEST(WebLinks, ShellTargetGivesBareWebAddressesTheirScheme) {
    struct Case { const char* target; const char* handed; };
    const Case cases[] = {
        {"www.zentrova.example", "http://www.zentrova.example"},
        {"www.zentrova.example/Yowlpad/Skins", "http://www.zentrova.example/Yowlpad/Skins"},
        {"WWW.Zentrova.example", "http://WWW.Zentrova.example"},
        {"ftp.zentrova.example/skins", "ftp://ftp.zentrova.example/skins"},
        {"https://www.zentrova.example", "https://www.zentrova.example"},
        {"mailto:support@zentrova.example?subject=Yowlpad Support", "mailto:support@zentrova.example?subject=Yowlpad Support"},
        {"/opt/yowlpad/yowlpad.html", "/opt/yowlpad/yowlpad.html"},
        {"/opt/www.site/yowlpad.html", "/opt/www.site/yowlpad.html"},
        {"C:\\Yowlpad\\yowlpad.html", "C:\\Yowlpad\\yowlpad.html"},
        {"zentrova.example", "zentrova.example"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(shellTarget(c.target), c.handed) << c.target;
}

TEST(WebLinks, MakerAddressesAreUnderTheReservedDomain) {
    EXPECT_EQ(shellTarget(MakerWebSite), std::string("http://") + MakerWebSite);
    const std::string site = MakerWebSite, mail = SupportAddress;
    EXPECT_TRUE(site.ends_with(".example"));
    EXPECT_TRUE(mail.ends_with(".example"));
}

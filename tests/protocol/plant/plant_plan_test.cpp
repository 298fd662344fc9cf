#include "protocol/plant/plant_plan.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "protocol/codec/device_info_text.h"

namespace {

uint32_t Ip(const char* text) {
    uint32_t ip = 0;
    EXPECT_TRUE(ParseIp(text, ip)) << text;
    return ip;
}

std::array<uint8_t, 6> Mac(uint8_t last) {
    return {0x02, 0x00, 0x01, 0x00, 0x00, last};
}

PlantModule Fixed(uint8_t mac, const char* ip, const char* name, const char* interface = "lan1") {
    return {Mac(mac), interface, 1, Ip(ip), Ip("255.255.255.0"), Ip("10.0.0.1"), name};
}

PlantRow RowOf(const PlantModule& module, int line) {
    return {line,      module.mac,  module.interface, module.ipMode,
            module.ip, module.mask, module.gateway,   module.name};
}

// Four modules on lan1, and the file that lists them as they are.
struct Plant {
    std::vector<PlantModule> modules = {Fixed(1, "10.0.0.11", "A"), Fixed(2, "10.0.0.12", "B"),
                                        Fixed(3, "10.0.0.13", "C"), Fixed(4, "10.0.0.14", "D")};
    std::vector<PlantRow> rows;

    Plant() {
        for (size_t i = 0; i < modules.size(); ++i) {
            rows.push_back(RowOf(modules[i], static_cast<int>(i) + 2));
        }
    }
};

std::string ChangesText(const PlantStep& step) {
    std::string text;
    for (const PlantChange& change : step.changes) {
        text += std::string(text.empty() ? "" : " ") + PlantFieldKey(change.field) + ":" +
                change.from + ">" + change.to;
    }
    return text;
}

struct ActionCase {
    const char* name;
    void (*edit)(Plant&);
    std::vector<std::string> actions;  // per step, "action changes"
};

std::string StepText(const PlantStep& step) {
    const std::string changes = ChangesText(step);
    return PlantActionKey(step.action) + (changes.empty() ? "" : " " + changes);
}

TEST(PlantPlan, GivesEveryModuleOneAction) {
    const ActionCase cases[] = {
        {"as found", [](Plant&) {}, {"unchanged", "unchanged", "unchanged", "unchanged"}},
        {"address and name",
         [](Plant& p) {
             p.rows[0].ip = Ip("10.0.0.21");
             p.rows[1].name = "B2";
         },
         {"change ip:10.0.0.11>10.0.0.21", "change name:B>B2", "unchanged", "unchanged"}},
        {"mask and gateway",
         [](Plant& p) {
             p.rows[2].mask = Ip("255.255.0.0");
             p.rows[2].gateway = Ip("10.0.255.254");
         },
         {"unchanged", "unchanged",
          "change mask:255.255.255.0>255.255.0.0 gateway:10.0.0.1>10.0.255.254", "unchanged"}},
        {"to DHCP, addresses not planned",
         [](Plant& p) {
             p.rows[0].ipMode = 0;
             p.rows[0].ip = Ip("10.9.9.9");
         },
         {"change ipMode:static>dhcp", "unchanged", "unchanged", "unchanged"}},
        {"a line removed, one not found",
         [](Plant& p) {
             p.rows.erase(p.rows.begin() + 1);
             p.rows.push_back(RowOf(Fixed(9, "10.0.0.19", "Z"), 6));
         },
         {"unchanged", "unchanged", "unchanged", "missing", "unlisted"}},
        {"no name column keeps names",
         [](Plant& p) {
             for (PlantRow& row : p.rows) {
                 row.name.reset();
             }
             p.modules[3].name = "Renamed";
         },
         {"unchanged", "unchanged", "unchanged", "unchanged"}},
        {"a module reporting mode 2 is static",
         [](Plant& p) { p.modules[0].ipMode = 2; },
         {"unchanged", "unchanged", "unchanged", "unchanged"}},
        {"a DHCP module given its DHCP address as fixed",
         [](Plant& p) { p.modules[0].ipMode = 0; },
         {"change ipMode:dhcp>static", "unchanged", "unchanged", "unchanged"}},
    };
    for (const ActionCase& c : cases) {
        Plant plant;
        c.edit(plant);
        const PlantPlan plan = MakePlantPlan(plant.rows, plant.modules);
        EXPECT_TRUE(plan.Sound()) << c.name << ": " << PlantRefusalText(plan.refusals[0]);
        std::vector<std::string> actions;
        for (const PlantStep& step : plan.steps) {
            actions.push_back(StepText(step));
        }
        EXPECT_EQ(actions, c.actions) << c.name;
        const bool pending = std::any_of(actions.begin(), actions.end(), [](const std::string& a) {
            return a.starts_with("change") || a == "missing";
        });
        EXPECT_EQ(plan.Matches(), !pending) << c.name;
    }
}

TEST(PlantPlan, AChangeSendsTheWholePlanOverTheModulesOwnName) {
    Plant plant;
    plant.rows[0].name.reset();
    plant.rows[0].ip = Ip("10.0.0.31");
    plant.rows[1].ipMode = 0;
    const PlantPlan plan = MakePlantPlan(plant.rows, plant.modules);
    const PlantSettings& fixed = plan.steps[0].settings;
    EXPECT_EQ(fixed.ipMode, 1);
    EXPECT_EQ(fixed.ip, Ip("10.0.0.31"));
    EXPECT_EQ(fixed.mask, Ip("255.255.255.0"));
    EXPECT_EQ(fixed.gateway, Ip("10.0.0.1"));
    EXPECT_EQ(fixed.name, "A");
    const PlantSettings& dhcp = plan.steps[1].settings;
    EXPECT_EQ(dhcp.ipMode, 0);
    EXPECT_EQ(dhcp.ip | dhcp.mask | dhcp.gateway, 0u) << "DHCP sends zero addresses";
    EXPECT_EQ(plan.steps[0].module, 0);
    EXPECT_EQ(plan.steps[1].row, 1);
}

TEST(PlantPlan, OneMacOnTwoLinksIsTwoModulesNamedByInterface) {
    Plant plant;
    plant.modules.push_back(Fixed(1, "10.0.0.11", "A", "lan2"));  // the same module, seen twice
    plant.rows[0].ip = Ip("10.0.0.41");
    PlantRow second = RowOf(plant.modules.back(), 6);
    second.ip = Ip("10.0.0.41");
    plant.rows.push_back(second);
    const PlantPlan plan = MakePlantPlan(plant.rows, plant.modules);
    ASSERT_TRUE(plan.Sound()) << PlantRefusalText(plan.refusals[0]);
    EXPECT_EQ(StepText(plan.steps[0]), "change ip:10.0.0.11>10.0.0.41");
    EXPECT_EQ(plan.steps[0].module, 0);
    EXPECT_EQ(StepText(plan.steps[4]), "change ip:10.0.0.11>10.0.0.41");
    EXPECT_EQ(plan.steps[4].module, 4);

    plant.rows.pop_back();
    const PlantPlan oneLine = MakePlantPlan(plant.rows, plant.modules);
    EXPECT_EQ(StepText(oneLine.steps.back()), "unlisted") << "lan2's record is left alone";
}

struct RefusalCase {
    const char* name;
    void (*edit)(Plant&);
    PlantRefusalKind kind;
    int line;
    const char* text;
};

TEST(PlantPlan, RefusesAnUnsoundPlanBeforeAnythingIsSent) {
    const RefusalCase cases[] = {
        {"one MAC twice", [](Plant& p) { p.rows.push_back(p.rows[0]), p.rows.back().line = 6; },
         PlantRefusalKind::kSameModuleTwice, 6,
         "02:00:01:00:00:01 is listed twice (also on line 2); give each link's line its "
         "interface"},
        {"one MAC twice, once without interface",
         [](Plant& p) {
             p.rows.push_back(p.rows[0]);
             p.rows.back().line = 6;
             p.rows.back().interface = "";
         },
         PlantRefusalKind::kSameModuleTwice, 6, nullptr},
        {"two rows on one address", [](Plant& p) { p.rows[3].ip = p.rows[1].ip; },
         PlantRefusalKind::kSameAddress, 5, "02:00:01:00:00:04 would share 10.0.0.12 with line 3"},
        {"onto an unlisted module's address",
         [](Plant& p) {
             p.rows.erase(p.rows.begin() + 3);
             p.rows[0].ip = Ip("10.0.0.14");
         },
         PlantRefusalKind::kSameAddress, 2,
         "02:00:01:00:00:01 would share 10.0.0.14 with 02:00:01:00:00:04, which is not in the "
         "file"},
        {"a missing row's address counts",
         [](Plant& p) {
             p.rows.push_back(RowOf(Fixed(9, "10.0.0.19", "Z"), 6));
             p.rows[2].ip = Ip("10.0.0.19");
         },
         PlantRefusalKind::kSameAddress, 6, nullptr},
        {"a change keeps an existing conflict",
         [](Plant& p) {
             p.modules[3].ip = p.modules[2].ip;
             p.rows[3] = RowOf(p.modules[3], 5);
             p.rows[3].name = "D2";
         },
         PlantRefusalKind::kSameAddress, 5, "02:00:01:00:00:04 would share 10.0.0.13 with line 4"},
        {"network address", [](Plant& p) { p.rows[1].ip = Ip("10.0.0.0"); },
         PlantRefusalKind::kNetworkAddress, 3, "10.0.0.0 is the network address of its subnet"},
        {"broadcast address", [](Plant& p) { p.rows[1].ip = Ip("10.0.0.255"); },
         PlantRefusalKind::kBroadcastAddress, 3,
         "10.0.0.255 is the broadcast address of its subnet"},
        {"mask with a hole", [](Plant& p) { p.rows[2].mask = Ip("255.0.255.0"); },
         PlantRefusalKind::kMaskNotContiguous, 4, "mask 255.0.255.0 is not contiguous"},
        {"illegal name", [](Plant& p) { p.rows[0].name = "DEV-01"; }, PlantRefusalKind::kBadName, 2,
         "name 'DEV-01' is not up to 16 of 0-9, A-Z, a-z and _"},
        {"name too long", [](Plant& p) { p.rows[0].name = "A234567890123456X"; },
         PlantRefusalKind::kBadName, 2, nullptr},
        {"the module's own bad name would be sent back",
         [](Plant& p) {
             p.modules[0].name = "DEV-01";
             p.rows[0].name.reset();
             p.rows[0].ip = Ip("10.0.0.51");
         },
         PlantRefusalKind::kBadName, 2, nullptr},
        {"a mode no command sends",
         [](Plant& p) {
             p.rows[0].ipMode = 3;
             p.rows[0].ip = Ip("10.0.0.51");
         },
         PlantRefusalKind::kModeNotSettable, 2, "ipMode 3 cannot be sent; write dhcp or static"},
        {"MAC on two links, row names none",
         [](Plant& p) {
             p.modules.insert(p.modules.begin(), Fixed(1, "10.0.0.11", "A", "lan2"));
             p.rows[0].interface = "";
         },
         PlantRefusalKind::kSeveralInterfaces, 2,
         "02:00:01:00:00:01 answered on lan1, lan2; name one in the interface column"},
    };
    for (const RefusalCase& c : cases) {
        Plant plant;
        c.edit(plant);
        const PlantPlan plan = MakePlantPlan(plant.rows, plant.modules);
        ASSERT_EQ(plan.refusals.size(), 1u) << c.name;
        const PlantRefusal& refusal = plan.refusals[0];
        EXPECT_EQ(refusal.kind, c.kind) << c.name;
        EXPECT_EQ(refusal.line, c.line) << c.name;
        if (c.text != nullptr) {
            EXPECT_EQ(PlantRefusalText(refusal), c.text) << c.name;
        }
        EXPECT_FALSE(PlantRefusalTextChinese(refusal).empty()) << c.name;
        EXPECT_TRUE(plan.warnings.empty()) << c.name;
    }
}

struct SharedAddressCase {
    const char* name;
    void (*edit)(Plant&);
    int warnedLine;  // 0: no warning
    const char* warning;
};

// One address on two links is two networks; a conflict the plan leaves alone is said, and the
// rest of the plan still applies.
TEST(PlantPlan, RefusesOnlyTheConflictsThePlanMakesOrKeeps) {
    const SharedAddressCase cases[] = {
        {"one address on two links, left alone",
         [](Plant& p) {
             p.modules.push_back(Fixed(5, "10.0.0.11", "E", "lan2"));
             p.rows.push_back(RowOf(p.modules.back(), 6));
             p.rows[1].ip = Ip("10.0.0.21");
         },
         0, nullptr},
        {"a change onto an address used only on the other link",
         [](Plant& p) {
             p.modules.push_back(Fixed(5, "10.0.0.31", "E", "lan2"));
             p.rows[0].ip = Ip("10.0.0.31");
         },
         0, nullptr},
        {"an existing conflict among unchanged rows",
         [](Plant& p) {
             p.modules[3].ip = p.modules[2].ip;
             p.rows[3] = RowOf(p.modules[3], 5);
             p.rows[0].ip = Ip("10.0.0.21");
         },
         5,
         "warning: 02:00:01:00:00:04 already shares 10.0.0.13 on its link with line 4; the plan "
         "leaves both alone"},
        {"an existing conflict with a module not in the file",
         [](Plant& p) {
             p.modules.push_back(Fixed(5, "10.0.0.12", "E"));
             p.rows[0].ip = Ip("10.0.0.21");
         },
         3,
         "warning: 02:00:01:00:00:02 already shares 10.0.0.12 on its link with 02:00:01:00:00:05, "
         "which is not in the file; the plan leaves both alone"},
    };
    for (const SharedAddressCase& c : cases) {
        Plant plant;
        c.edit(plant);
        const PlantPlan plan = MakePlantPlan(plant.rows, plant.modules);
        EXPECT_TRUE(plan.Sound()) << c.name << ": " << PlantRefusalText(plan.refusals[0]);
        EXPECT_FALSE(plan.Matches()) << c.name << ": the plan has its change to send";
        if (c.warnedLine == 0) {
            EXPECT_TRUE(plan.warnings.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(plan.warnings.size(), 1u) << c.name;
        EXPECT_EQ(plan.warnings[0].line, c.warnedLine) << c.name;
        EXPECT_EQ(PlantWarningText(plan.warnings[0]), c.warning) << c.name;
        EXPECT_FALSE(PlantWarningTextChinese(plan.warnings[0]).empty()) << c.name;
    }
}

TEST(PlantPlan, SoundEdgesAreNotRefused) {
    Plant plant;
    plant.modules[0].name = "DEV-01";  // a factory name, left as it is
    plant.rows[0].name = "DEV-01";
    plant.rows[1].ip = Ip("10.0.0.11");  // takes A's address while A goes to DHCP
    plant.rows[0].ipMode = 0;
    plant.rows[0].name = "A";
    plant.rows[2].mask = Ip("255.255.255.254");  // /31 has no network address
    plant.rows[2].ip = Ip("10.0.0.12");
    plant.rows[2].gateway = 0;
    plant.rows[3].gateway = Ip("192.168.1.1");  // outside: a warning only
    const PlantPlan plan = MakePlantPlan(plant.rows, plant.modules);
    EXPECT_TRUE(plan.Sound()) << PlantRefusalText(plan.refusals[0]);
    EXPECT_TRUE(plan.steps[3].gatewayOutsideSubnet);
    EXPECT_FALSE(plan.steps[1].gatewayOutsideSubnet);

    Plant factory;
    factory.modules[0].name = "DEV-01";
    factory.rows[0].name = "DEV-01";
    EXPECT_TRUE(MakePlantPlan(factory.rows, factory.modules).Sound())
        << "an unchanged module's name is not sent, so the rule does not refuse it";
}

// A module replaced by maintenance answers with a new MAC and factory settings: the plan names it
// only where nothing else could be meant.
TEST(PlantPlan, AMissingModulesOnlyUnlistedModelOnItsInterfaceIsItsReplacement) {
    struct Case {
        const char* name;
        void (*edit)(Plant&);
        std::string replacement;  // the replacement's MAC's last byte, or the candidates
    };
    const auto withModels = [](Plant& p) {
        for (PlantModule& module : p.modules) {
            module.model = "VM100";
        }
        for (PlantRow& row : p.rows) {
            row.model = "VM100";
        }
    };
    static const auto replaceB = [](Plant& p, uint8_t mac, const char* interface) {
        PlantModule fresh = Fixed(mac, "192.168.1.10", "DEV", interface);
        fresh.model = "VM100";
        p.modules.push_back(fresh);
    };
    const Case cases[] = {
        {"one of its model on its interface", [](Plant& p) { replaceB(p, 0x20, "lan1"); }, "20"},
        {"the row names no interface: any",
         [](Plant& p) {
             p.rows[1].interface.clear();
             replaceB(p, 0x20, "lan2");
         },
         "20"},
        {"on another interface", [](Plant& p) { replaceB(p, 0x20, "lan2"); }, ""},
        {"of another model",
         [](Plant& p) {
             replaceB(p, 0x20, "lan1");
             p.modules.back().model = "VM200";
         },
         ""},
        {"the file has no model",
         [](Plant& p) {
             replaceB(p, 0x20, "lan1");
             p.rows[1].model.clear();
         },
         ""},
        {"two candidates",
         [](Plant& p) {
             replaceB(p, 0x20, "lan1");
             replaceB(p, 0x21, "lan1");
         },
         "candidates 20 21"},
        {"one candidate for two missing rows",
         [](Plant& p) {
             p.rows.push_back(RowOf(Fixed(0x09, "10.0.0.19", "Z"), 6));
             p.rows.back().model = "VM100";
             replaceB(p, 0x20, "lan1");
         },
         "candidates 20"},
    };
    for (const Case& c : cases) {
        Plant plant;
        withModels(plant);
        plant.modules.erase(plant.modules.begin() + 1);  // B is gone
        c.edit(plant);
        const PlantPlan plan = MakePlantPlan(plant.rows, plant.modules);
        const PlantStep& b = plan.steps[1];
        ASSERT_EQ(b.action, PlantAction::kMissing) << c.name;
        std::string said;
        if (b.replacement >= 0) {
            char text[3];
            std::snprintf(text, sizeof text, "%02X",
                          plant.modules[static_cast<size_t>(b.replacement)].mac[5]);
            said = text;
        } else if (!b.replacementCandidates.empty()) {
            said = "candidates";
            for (const int m : b.replacementCandidates) {
                char text[4];
                std::snprintf(text, sizeof text, " %02X",
                              plant.modules[static_cast<size_t>(m)].mac[5]);
                said += text;
            }
        }
        EXPECT_EQ(said, c.replacement) << c.name;
        if (b.replacement >= 0) {
            EXPECT_EQ(ChangesText(b), "name:DEV>B ip:192.168.1.10>10.0.0.12") << c.name;
            EXPECT_EQ(b.settings.name, "B") << c.name;
            EXPECT_EQ(FormatIp(b.settings.ip), "10.0.0.12") << c.name;
            EXPECT_FALSE(plan.Matches()) << "a replacement is not applied yet";
        }
    }
}

}  // namespace

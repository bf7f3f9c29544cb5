/*
 * Tests the built add-on from outside, as a host would meet it: one check reads its ELF symbol
 * table, the others load it, run a saver through its exported factory and look at the screen. The
 * screen's bytes are copied out before unloading, so runs from separate loads can be compared.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "saver_fixture.h"

namespace {

// The names of the symbols a shared object defines and exports.
std::set<std::string> exported_symbols(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), {});
    std::set<std::string> names;
    // A file that could not be opened gives an empty image and so an empty set, which fails the
    // comparison with the expected names.
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), image.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM)
            continue;
        // For a dynamic symbol table, sh_link is the index of the string table that st_name counts
        // into.
        const char* strings = image.data() + sections[section.sh_link].sh_offset;
        for (size_t off = 0; off < section.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + section.sh_offset + off, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Undefined entries are imports from other objects, and local ones cannot be linked
            // against; neither counts as an export.
            if (sym.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                names.insert(strings + sym.st_name);
        }
    }
    return names;
}

using Factory = BScreenSaver* (*)(BMessage*, image_id);

// Loads the add-on, runs a saver from it, unloads it; returns the screen's bytes.
std::vector<uint8> run_addon(int32 frames, int64* coloured = nullptr)
{
    // RTLD_NOW resolves every function at load, so a missing one fails here and not in the middle
    // of a run.
    void* image = dlopen(MOTESWARM_ADDON_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(image, nullptr) << dlerror();
    if (image == nullptr)
        return {};
    auto factory = reinterpret_cast<Factory>(dlsym(image, "instantiate_screen_saver"));
    auto version = static_cast<const int32*>(dlsym(image, "saverVersionID"));
    EXPECT_NE(factory, nullptr);
    EXPECT_NE(version, nullptr);
    std::vector<uint8> bytes;
    if (factory != nullptr && version != nullptr) {
        EXPECT_EQ(*version, 0);
        BMessage settings;
        settings.AddInt32("num_sparks", 64);
        BScreenSaver* saver = factory(&settings, 1);
        SaverStage stage(1024, 768);
        stage.start(*saver, 2024, true);
        stage.run(0, frames);
        stage.runner.stop();
        // The saver's destructor is code inside the image, so the delete must come before dlclose,
        // and the runner is stopped before its saver goes away.
        delete saver;
        if (coloured != nullptr)
            *coloured = coloured_pixels(stage.screen);
        bytes.assign(stage.screen.Bits(), stage.screen.Bits() + stage.screen.SizeInBytes());
    }
    dlclose(image);
    return bytes;
}

} // namespace

TEST(AddOn, ExportsTheFactoryAndTheVersionOnly)
{
    EXPECT_EQ(exported_symbols(MOTESWARM_ADDON_PATH),
        (std::set<std::string> { "instantiate_screen_saver", "saverVersionID" }));
}

TEST(AddOn, LoadsAndDrawsColouredTrails)
{
    int64 coloured = 0;
    run_addon(100, &coloured);
    EXPECT_GT(coloured, 1000);
}

// All state lives in the saver object: a second load draws the same frames.
TEST(AddOn, LoadsTwiceWithTheSameResult)
{
    const std::vector<uint8> first = run_addon(100);
    const std::vector<uint8> second = run_addon(100);
    // A failed load returns no bytes, and two failures would compare equal.
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
}

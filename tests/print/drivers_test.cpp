// Driver files, the codes set by hand, the set-up string and the reset at
// start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "print_fixture.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace print_test {
namespace {

class Drivers : public PrintFixture {
protected:
    std::string code(int k) { return reinterpret_cast<const char*>(driver_code(k)); }
    void apply(const std::string& line) { apply_driver_line(line.data(), line.size()); }
    void write_c(const char* name, const std::string& bytes) {
        std::string path = std::string("C:\\") + name;
        const int h = platform::dos::create_file(path.c_str());
        ASSERT_GE(h, 0);
        platform::dos::write_file(h, bytes.data(), static_cast<int>(bytes.size()));
        platform::dos::close_file(h);
    }
    std::string message_row() {
        std::string text;
        for (int c = 0; c < 60; ++c) text += static_cast<char>(platform::page().cells[23][c].ch);
        return text;
    }
};

TEST_F(Drivers, DriverLines) {
    struct Case {
        std::string line;
        int k;
        std::string code;
        int pool_used;
    };
    const std::vector<Case> table = {
        {"A=\"\"", 0, "", 6},
        {"C=ab\"cd", 2, "ab", 6},
        {"B=   \"\x1bM\"", 1, "\x1bM", 6},
        {"E=\x1b" "E", 4, "\x1b" "E", 6},
        {"O=\"0123456789\"", 14, "0123456789", 11},
        {"X=27,64,", -1, "", 0},  // lists of numbers are read past
        {"F", -1, "", 0},         // no "="
        {"a=xy", -1, "", 0},      // keys are capitals
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.line);
        empty_driver_codes();
        apply(c.line);
        EXPECT_EQ(print_state.code_pool_used, c.pool_used);
        if (c.k >= 0) {
            EXPECT_EQ(code(c.k), c.code);
        }
        for (int k = 0; k < driver_code_count; ++k) {
            if (k != c.k) {
                EXPECT_EQ(code(k), "") << k;
            }
        }
    }
    // A key given again defines its code again; the old string stays.
    empty_driver_codes();
    apply("A=one");
    apply("A=two");
    EXPECT_EQ(code(0), "two");
    EXPECT_EQ(print_state.code_pool_used, 12);
}

TEST_F(Drivers, CodesThatDoNotFitThePoolAreDropped) {
    empty_driver_codes();
    const std::string long_code(60, 'x');
    for (char key = 'A'; key <= 'D'; ++key) apply(std::string(1, key) + "=" + long_code);
    // Three fit (183 bytes); the fourth does not.
    EXPECT_EQ(code(2), long_code);
    EXPECT_EQ(code(3), "");
    EXPECT_LE(print_state.code_pool_used, driver_pool_size);
    apply("B=" + std::string(300, 'y'));  // longer than the whole pool
    EXPECT_EQ(code(1), long_code);
    apply("E=short");  // still room for a short one
    EXPECT_EQ(code(4), "short");
}

TEST_F(Drivers, LoadingADriverFile) {
    // Lines end in CR LF or LF; a last line without one counts too.
    write_c("EPSON9.DRV", "A=\"\x1b@\"\r\nB=\x1bM\r\nC=\"\x1b-1\"\nX=27,77,\nO=\xfe\xff\x80z");
    settings.printer_type = '1';
    settings.code_source = 'D';
    load_driver();
    EXPECT_EQ(code(0), "\x1b@");
    EXPECT_EQ(code(1), "\x1bM");
    EXPECT_EQ(code(2), "\x1b-1");
    EXPECT_EQ(code(14), "\xfe\xff\x80z");
    // The setup screen shows the first five bytes of codes 0 to 10.
    EXPECT_EQ(settings.manual_codes[0][0], 27);
    EXPECT_EQ(settings.manual_codes[1][0], '@');
    EXPECT_EQ(settings.manual_codes[2][0], 0);
    EXPECT_EQ(settings.manual_codes[2][2], '1');
    // HP types read HP.DRV; a missing file leaves no codes and says so
    // (the program's own drivers on B: are out of reach here).
    platform::dos::map_drive('B', "");
    settings.printer_type = '6';
    load_driver();
    EXPECT_EQ(code(0), "");
    EXPECT_NE(message_row().find("Can't find print driver (.DRV)"), std::string::npos);
}

TEST_F(Drivers, CodesSetByHand) {
    write_c("IBM9.DRV", "A=init\nL=dw-on\nO=last\n");
    settings.printer_type = '3';
    settings.code_source = 'M';
    std::memset(settings.manual_codes, 0, sizeof settings.manual_codes);
    const int16_t code0[5] = {27, 64, 0, 65, 66};  // a zero ends the code
    const int16_t code10[5] = {-1, 200, 1, 2, 3};  // bytes of 128 and more held below zero
    for (int b = 0; b < 5; ++b) {
        settings.manual_codes[b][0] = code0[b];
        settings.manual_codes[b][10] = code10[b];
    }
    load_driver();
    EXPECT_EQ(code(0), "\x1b@");
    EXPECT_EQ(code(10), "\xff\xc8\x01\x02\x03");
    EXPECT_EQ(code(1), "");
    EXPECT_EQ(code(11), "dw-on");  // codes 11 to 14 stay the driver's
    EXPECT_EQ(code(14), "last");
    // Building again and again never runs the pool over.
    for (int i = 0; i < 50; ++i) build_manual_codes();
    EXPECT_EQ(code(10), "\xff\xc8\x01\x02\x03");
    EXPECT_EQ(code(14), "last");
    EXPECT_LE(print_state.code_pool_used, driver_pool_size);

    // At start-up the codes of the options file give way to the driver's.
    reset_printer_codes();
    EXPECT_EQ(settings.code_source, 'D');
    EXPECT_EQ(code(0), "init");
    for (int b = 0; b < 5; ++b)
        for (int k = 0; k < manual_code_count; ++k) EXPECT_EQ(settings.manual_codes[b][k], 0);
}

TEST_F(Drivers, StartUpReadsTheDriverOnce) {
    // The options name an IBM 9-pin with codes set by hand; the driver of
    // that type is read once, after every line of the file is in.
    write_c("IBM9.DRV", "A=init\nL=dw-on\n");
    settings.printer_type = '3';
    settings.code_source = 'M';
    settings.manual_codes[0][0] = 65;
    write_options();
    settings.printer_type = '1';
    read_startup_settings();
    EXPECT_EQ(print_state.driver_file_reads, 1);
    EXPECT_EQ(settings.printer_type, '3');
    EXPECT_EQ(settings.code_source, 'D');
    EXPECT_EQ(code(0), "init");
    EXPECT_EQ(code(11), "dw-on");
    for (int b = 0; b < 5; ++b)
        for (int k = 0; k < manual_code_count; ++k) EXPECT_EQ(settings.manual_codes[b][k], 0);

    // Without an options file the default type's driver, once too.
    platform::dos::delete_file("RE91.OPT");
    write_c("EPSON9.DRV", "A=epson\n");
    read_startup_settings();
    EXPECT_EQ(print_state.driver_file_reads, 1);
    EXPECT_EQ(settings.printer_type, '1');
    EXPECT_EQ(code(0), "epson");
}

TEST_F(Drivers, SetUpString) {
    struct Case {
        const char* text;
        std::vector<int> bytes;
    };
    const std::vector<Case> table = {
        {"\\27 \\69", {27, 69, 13}},
        {"\\27 E", {27, 69, 13}},
        {"12", {'1', '2', 13}},
        {"\\27@", {30, 13}},
        {"", {}},
        {"      ", {}},
        {"\\300", {44, 13}},
        {"\\", {0, 13}},
        {"A B", {'A', 'B', 13}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        std::memset(settings.setup_string, ' ', 40);
        std::memcpy(settings.setup_string, c.text, std::strlen(c.text));
        settings.setup_string[40] = '\0';
        parse_setup_string();
        std::vector<int> got(print_state.printer_setup_bytes,
                             print_state.printer_setup_bytes + print_state.printer_setup_length);
        EXPECT_EQ(got, c.bytes);
    }
}

TEST_F(Drivers, DamagedDriverFilesStayInsideThePool) {
    settings.printer_type = '2';
    settings.code_source = 'D';
    unsigned seed = 7;
    for (int round = 0; round < 50; ++round) {
        std::string junk;
        const int n = 10 + round * 37;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            junk.push_back(static_cast<char>((seed >> 16) & 0xFF));
        }
        if (round % 3 == 0) junk = "A=\"" + junk;  // a code that runs to the end
        write_c("EPSON24.DRV", junk);
        load_driver();
        EXPECT_LE(print_state.code_pool_used, driver_pool_size);
        for (int k = 0; k < driver_code_count; ++k)
            EXPECT_LT(code(k).size(), static_cast<std::size_t>(driver_pool_size));
    }
}

TEST_F(Drivers, PrinterNamesAndPorts) {
    EXPECT_STREQ(printer_name('1'), "Epson 9-pin");
    EXPECT_STREQ(printer_name('5'), "HP Laserjet");
    EXPECT_STREQ(printer_name('9'), "HP Deskjet");
    settings.printer_port = '2';
    EXPECT_EQ(printer_port_number(), 1);
    settings.printer_port = 'x';
    EXPECT_EQ(printer_port_number(), 3);
}

}  // namespace
}  // namespace print_test

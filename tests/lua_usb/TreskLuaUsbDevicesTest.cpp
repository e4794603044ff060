// Devices, device handles, synchronous transfers and descriptor records of
// the usb module, in a bare Lua state over the scripted backend.
#include "TreskUsbLua.h"

namespace
{
    using Reply = TreskFakeUsbBackend::Reply;

}

/** A device with two configurations: value 1 with two interfaces, the
    first with two alternate settings of which the second has no
    endpoint; value 2 with none. */
class TreskLuaUsbDeviceTest : public TreskLuaUsbFakeTest
{
protected:
    // Builds the state that the tests share through Lua globals: ctx, dev and h, the handle that
    // dev:open() gave. The device has to be in the fake before the script runs, because the script
    // takes the first entry of the device list.
    void SetUp() override
    {
        auto& d = usb.addDevice (0x1234, 0x5678);
        // This replaces the whole descriptor, including the vendor and product passed to
        // addDevice, so both are repeated here. The three string indexes 4, 5 and 6 differ so that
        // a swapped field shows up in the copy test.
        d.descriptor = { 18, 1, 0x0200, 0xff, 2, 3, 64, 0x1234, 0x5678, 0x0107, 4, 5, 6, 2 };
        // Endpoint 0x81 is the one address with a size. Asking for 0x82 therefore takes the
        // not-found path.
        d.maxPacketSizes[0x81] = 64;
        // The braces nest as interfaces, then alternate settings, then endpoints. Extra bytes are
        // set at three depths ("ep", "alt0", "cfg") and left empty elsewhere, since an empty one
        // has to read as nil in Lua.
        d.configs.push_back ({ 1, { { { 0, 0, { { 0x81, 64, "" }, { 0x02, 512, "ep" } }, "alt0" },
                                       { 0, 1, {}, "" } },
                                     { { 1, 0, { { 0x83, 8, "" } }, "" } } },
                                "cfg" });
        // This one sits at index 1 but has value 2, so a lookup by index and a lookup by value
        // cannot be confused: index 1 gives value 2, while value 1 gives the first configuration.
        d.configs.push_back ({ 2, {}, "" });

        // A failed open would return nil and give another type name. As a fatal assertion in
        // SetUp, it also keeps the test body from running on missing globals.
        ASSERT_EQ (lua.run ("ctx = usb.init(true) dev = ctx:get_device_list()[1] h = dev:open() return type(h)"), "userdata");
        // Forgets the calls made while setting up, so that tests comparing the call list see just
        // what their own scripts caused.
        usb.takeCalls();
    }

    /** The last control, bulk or interrupt call as text. */
    std::string lastData() const
    {
        // back() on an empty vector is undefined, so a test in which nothing was transferred gets
        // a readable word instead.
        if (usb.dataCalls.empty())
            return "none";
        auto& c = usb.dataCalls.back();
        // The buffer holds the fixed fields alone. The payload is appended as a string afterwards,
        // so its length cannot cut the text short.
        char text[160];
        if (c.what == "control")
            std::snprintf (text, sizeof (text), "control %#x %d %#x %#x length %d timeout %u", c.requestType, c.request,
                           c.value, c.index, c.length, c.timeout);
        else
            std::snprintf (text, sizeof (text), "%s %#x length %d timeout %u", c.what.c_str(), c.endpoint, c.length, c.timeout);
        // The quoted part appears when bytes were sent, so a read ends at its time-out. Note that
        // %#x writes zero without a prefix: a value of 0x100 with index 0 reads "0x100 0".
        return text + (c.data.empty() ? std::string() : " '" + c.data + "'");
    }
};

//==============================================================================
TEST_F (TreskLuaUsbDeviceTest, DeviceMethodsAnswerWithNumbersRecordsOrTheTriple)
{
    // The call is an expression list put after "return". The result is the returned values joined
    // with commas, or the message after "error: " when the script raises.
    struct Case { const char* call; const char* result; };
    // Arguments are cut to the width of the libusb parameter: endpoint 0x181 becomes 0x81 and
    // finds the size 64, and configuration value 0x101 becomes 1. The getfenv checks pin that a
    // record or handle refers to the device it came from, which keeps that device from being
    // collected first.
    const Case cases[] =
    {
        { "dev:get_bus_number(), dev:get_device_address()", "3, 7" },
        { "dev:get_max_packet_size(0x81), dev:get_max_iso_packet_size(0x181)", "64, 64" },
        { "dev:get_max_packet_size(0x82)", "nil, LIBUSB_ERROR_NOT_FOUND, -5" },
        { "dev:get_config_descriptor_by_value(99)", "nil, LIBUSB_ERROR_NOT_FOUND, -5" },
        { "dev:get_config_descriptor(5)", "nil, LIBUSB_ERROR_NOT_FOUND, -5" },
        { "dev:get_config_descriptor(1).bConfigurationValue, dev:get_config_descriptor_by_value(0x101).bConfigurationValue",
          "2, 1" },
        { "dev:get_active_config_descriptor().bConfigurationValue", "1" },
        { "debug.getfenv(dev:get_active_config_descriptor())[1] == dev", "true" },
        { "dev.open == getmetatable(dev).methods.open, dev.foo", "true, nil" },
        { "debug.getfenv(h)[1] == dev, tostring(h):match('^device_handle: 0x') ~= nil", "true, true" },
    };

    for (auto& c : cases)
        EXPECT_EQ (lua.run (std::string ("return ") + c.call), c.result) << c.call;

    // Reading an unknown field gives nil, as the dev.foo case above shows, but writing one raises,
    // so a misspelt assignment does not pass silently.
    EXPECT_EQ (lua.run ("dev.foo = 1"), "error: no setter for field foo");
    EXPECT_EQ (lua.run ("h.foo = 1"), "error: no setter for field foo");

    // One failure surfaces in two ways: the packet size call answers with the general code -99,
    // while the descriptor call passes on the -1 set here.
    usb.device (0).configResult = LIBUSB_ERROR_IO;
    EXPECT_EQ (lua.run ("return dev:get_max_packet_size(0x81)"), "nil, LIBUSB_ERROR_OTHER, -99");
    EXPECT_EQ (lua.run ("return dev:get_active_config_descriptor()"), "nil, LIBUSB_ERROR_IO, -1");

    // h was opened in SetUp and is not affected; this result applies to opens from here on.
    usb.device (0).openResult = LIBUSB_ERROR_ACCESS;
    EXPECT_EQ (lua.run ("return dev:open()"), "nil, LIBUSB_ERROR_ACCESS, -3");
}

TEST_F (TreskLuaUsbDeviceTest, TheDeviceDescriptorIsACopyOfTheDevices)
{
    // The numbers come back in decimal: 0x0200 is 512, 0x1234 is 4660, 0x5678 is 22136 and 0x0107
    // is 263.
    EXPECT_EQ (lua.run ("local d = dev:get_device_descriptor() "
                        "return d.bLength, d.bDescriptorType, d.bcdUSB, d.bDeviceClass, d.bDeviceSubClass, d.bDeviceProtocol, "
                        "d.bMaxPacketSize0, d.idVendor, d.idProduct, d.bcdDevice, d.iManufacturer, d.iProduct, "
                        "d.iSerialNumber, d.bNumConfigurations"),
               "18, 1, 512, 255, 2, 3, 64, 4660, 22136, 263, 4, 5, 6, 2");
    // Writes convert like a C assignment to the field: 0x12345 keeps its low 16 bits, 0x2345 or
    // 9029, 3.9 drops to 3 and the string '7' becomes 7. A second descriptor still reads 4660, so
    // the write stayed in the first copy.
    EXPECT_EQ (lua.run ("local d = dev:get_device_descriptor() d.idVendor = 0x12345 d.bLength = 3.9 d.iProduct = '7' "
                        "return d.idVendor, d.bLength, d.iProduct, dev:get_device_descriptor().idVendor, "
                        "tostring(d):match('^device_descriptor: 0x') ~= nil, type(debug.getfenv(d)[1])"),
               "9029, 3, 7, 4660, true, userdata");
}

TEST_F (TreskLuaUsbDeviceTest, HandleMethodsPassTheirArgumentsOn)
{
    // Results are used up in order, so the cases below depend on their sequence: the first claim
    // succeeds and the second is busy. Calls without a queued result, such as the release,
    // succeed.
    usb.results["claim"] = { 0, LIBUSB_ERROR_BUSY };
    // Three answers for the three outcomes of one method: 0 becomes false, 1 becomes true and a
    // negative code becomes the nil, name, number triple.
    usb.results["kernel driver active"] = { 0, 1, LIBUSB_ERROR_NOT_SUPPORTED };
    usb.results["detach"] = { 0 };
    usb.results["attach"] = { LIBUSB_ERROR_NO_DEVICE };
    usb.results["configuration value"] = { 3 };

    struct Case { const char* call; const char* result; const char* backend; };
    // The record has a single number for the arguments, so interface 1 with setting 2 shows as
    // 1002. Narrowing is visible too: 2.7 claims interface 2, 0x181 clears endpoint 129 (0x81) and
    // string index 0x103 asks for 3. A length of 4 yields the three characters "Fak", because
    // libusb's closing zero byte counts towards the length.
    const Case cases[] =
    {
        { "h:claim_interface(2)", "true", "claim handle1 2" },
        { "h:claim_interface(2.7)", "nil, LIBUSB_ERROR_BUSY, -6", "claim handle1 2" },
        { "h:release_interface(1)", "true", "release handle1 1" },
        { "h:set_interface_alt_setting(1, 2)", "true", "alt setting handle1 1002" },
        { "h:set_configuration(-1)", "true", "set configuration handle1 -1" },
        { "h:get_configuration()", "3", "get configuration handle1 0" },
        { "h:clear_halt(0x181)", "true", "clear halt handle1 129" },
        { "h:reset_device()", "true", "reset handle1 0" },
        { "h:kernel_driver_active(0)", "false", "kernel driver active handle1 0" },
        { "h:kernel_driver_active(0)", "true", "kernel driver active handle1 0" },
        { "h:kernel_driver_active(0)", "nil, LIBUSB_ERROR_NOT_SUPPORTED, -12", "kernel driver active handle1 0" },
        { "h:detach_kernel_driver(0)", "true", "detach handle1 0" },
        { "h:attach_kernel_driver(0)", "nil, LIBUSB_ERROR_NO_DEVICE, -4", "attach handle1 0" },
        { "h:get_string_descriptor_ascii(2, 255)", "Fake 2", "ascii handle1 2 255" },
        { "h:get_string_descriptor_ascii(0, 255)", "nil, LIBUSB_ERROR_INVALID_PARAM, -2", "ascii handle1 0 255" },
        { "h:get_string_descriptor_ascii(0x103, 4)", "Fak", "ascii handle1 3 4" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (lua.run (std::string ("return ") + c.call), c.result) << c.call;
        // Taking the calls also empties the list, so every case is compared with its own call. The
        // count check comes first because calls[0] needs an entry, and it shows that a method
        // makes exactly one backend call.
        const auto calls = usb.takeCalls();
        ASSERT_EQ (calls.size(), 1u) << c.call;
        EXPECT_EQ (calls[0], c.backend) << c.call;
    }
}

TEST_F (TreskLuaUsbDeviceTest, DevicesFromHandlesHoldTheirOwnReference)
{
    EXPECT_EQ (usb.device (0).references, 2);   // the list's record and the handle
    // The handle returns a new record for the same device, not dev itself. It takes a reference of
    // its own, which raises the count from 2 to 3, so it can outlive the handle.
    EXPECT_EQ (lua.run ("d2 = h:get_device() return debug.getfenv(d2)[1] == h, d2 ~= dev"), "true, true");
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "ref dev1" }));
    EXPECT_EQ (usb.device (0).references, 3);

    // The return list is evaluated from left to right, so the error naming 'close' shows that
    // d2:get_bus_number() got through after the first close and that the second close raised.
    EXPECT_EQ (lua.run ("h:close() return d2:get_bus_number(), select('#', h:close())"),
               "error: test:1: calling 'close' on bad self (context has already been deinitialized)");
    // The handle opened here is not kept in a variable and not closed by the script. With h
    // already closed, it is the open handle that the exit below has to wait for.
    EXPECT_EQ (lua.run ("return d2:get_bus_number(), d2:open() ~= nil"), "3, true");
    // Giving the reference back ends this record at once: later methods raise before they can use
    // a device that may be gone.
    EXPECT_EQ (lua.run ("d2:unref_device() return d2:get_device_address()"),
               "error: test:1: calling 'get_device_address' on bad self (context has already been deinitialized)");
    EXPECT_EQ (lua.run ("dev:unref_device() return dev:open()"),
               "error: test:1: calling 'open' on bad self (context has already been deinitialized)");

    // Released with their context: the exit waits for the open handle.
    EXPECT_EQ (lua.run ("again = ctx:get_device_list()[1] ctx:exit() return again:open()"),
               "error: test:1: calling 'open' on bad self (context has already been deinitialized)");
    EXPECT_EQ (usb.liveContexts(), 1);
    // The assignment sets all three names to nil. ctx and dev remain as globals, so the context
    // goes because its exit was already asked for, and dev's reference was given back by hand. The
    // second collection picks up what the finalizers of the first let go.
    EXPECT_EQ (lua.run ("again, d2, h = nil collectgarbage() collectgarbage() return 1"), "1");
    EXPECT_EQ (usb.liveContexts(), 0);
    EXPECT_EQ (usb.device (0).references, 0);
}

//==============================================================================
TEST_F (TreskLuaUsbDeviceTest, ControlTransfersCutTheirArgumentsToTheRequestsWidths)
{
    // The explicit length is needed because the bytes contain a zero, at which a plain literal
    // would end. The 4 bytes and 14 fillers make up the 18 that the script asks for.
    usb.replies.push_back ({ 18, 18, std::string ("\x12\x01\x00\x02", 4) + std::string (14, 'x') });
    EXPECT_EQ (lua.run ("local d = h:control_transfer(0x80, 6, 0x0100, 0, 18) return #d, d:byte(1), d:byte(2), d:sub(5)"),
               "18, 18, 1, xxxxxxxxxxxxxx");
    EXPECT_EQ (lastData(), "control 0x80 6 0x100 0 length 18 timeout 0");

    // Request type and request keep 8 bits, value and index keep 16: 0x1ff becomes 0xff, 0x106
    // becomes 6, 0x12345 becomes 0x2345 and -1 becomes 0xffff. No reply is queued here, and the
    // fake then answers with the full length.
    EXPECT_EQ (lua.run ("return #h:control_transfer(0x1ff, 0x106, 0x12345, -1, 18)"), "18");
    EXPECT_EQ (lastData(), "control 0xff 6 0x2345 0xffff length 18 timeout 0");

    // Bit 7 of the request type gives the direction. In 0x40 it is clear, so the fifth argument is
    // the data to send and the result is the number of bytes; with the bit set it is the length to
    // read and the result is a string.
    EXPECT_EQ (lua.run ("return h:control_transfer(0x40, 1, 2, 3, 'abcde', 250)"), "5");
    EXPECT_EQ (lastData(), "control 0x40 1 0x2 0x3 length 5 timeout 250 'abcde'");

    // Three of the 64 requested bytes arrive, and the string has just those three. An explicit nil
    // time-out counts as none given.
    usb.replies.push_back ({ 3, 3, "abc" });
    EXPECT_EQ (lua.run ("return h:control_transfer(0xc0, 1, 0, 0, 64, nil)"), "abc");
    usb.replies.push_back ({ LIBUSB_ERROR_PIPE, 0, "" });
    EXPECT_EQ (lua.run ("return h:control_transfer(0xc0, 1, 0, 0, 64)"), "nil, LIBUSB_ERROR_PIPE, -9");

    struct Case { const char* call; const char* error; };
    // With a colon call Lua leaves self out of the argument number, so the same mistake is #5
    // there and #6 with a dot. Types are strict in both directions: 5 is not taken as data nor
    // '18' as a length. The request's length field has 16 bits, so 70000 bytes are refused; cut to
    // that width, the length would be 4464.
    const Case cases[] =
    {
        { "h:control_transfer(0x40, 1, 2, 3, 5)", "bad argument #5 to 'control_transfer' (string expected, got number)" },
        { "h.control_transfer(h, 0x40, 1, 2, 3, 5)", "bad argument #6 to 'control_transfer' (string expected, got number)" },
        { "h:control_transfer(0x40, 1, 2, 3)", "bad argument #5 to 'control_transfer' (string expected, got no value)" },
        { "h:control_transfer(0x80, 1, 2, 3, '18')", "bad argument #5 to 'control_transfer' (number expected, got string)" },
        { "h:control_transfer(0x40, 1, 2, 3, string.rep('x', 70000))",
          "bad argument #5 to 'control_transfer' (string of at most 65535 bytes expected, got 70000 bytes)" },
        { "h:control_transfer(0x40, 1, 2, 3, 'x', 'soon')", "bad argument #6 to 'control_transfer' (number expected, got string)" },
    };

    // Starting from an empty list lets the check after the loop prove that each bad argument was
    // refused before anything reached the backend.
    usb.dataCalls.clear();
    for (auto& c : cases)
        EXPECT_EQ (lua.run (std::string ("return ") + c.call), std::string ("error: test:1: ") + c.error) << c.call;
    EXPECT_TRUE (usb.dataCalls.empty());
}

TEST_F (TreskLuaUsbDeviceTest, BulkAndInterruptTransfersReportTimeOutsWithWhatArrived)
{
    struct Case { const char* call; Reply reply; const char* result; const char* sent; };
    // A bulk call returns a status name and code even on success, while an interrupt call adds
    // them for a time-out. A time-out keeps what was moved: the bytes for an endpoint with bit 7
    // set, the count for one without. Unlike control transfers, a number is accepted as outgoing
    // data and sent as its text, so 1234 goes out as 4 bytes.
    const Case cases[] =
    {
        { "h:bulk_transfer(0x81, 64, 500)", { LIBUSB_ERROR_TIMEOUT, 3, "abc" }, "abc, LIBUSB_ERROR_TIMEOUT, -7",
          "bulk 0x81 length 64 timeout 500" },
        { "h:bulk_transfer(0x02, '12345678')", { 0, 8, "" }, "8, LIBUSB_SUCCESS / LIBUSB_TRANSFER_COMPLETED, 0",
          "bulk 0x2 length 8 timeout 0 '12345678'" },
        { "h:bulk_transfer(0x02, 1234)", { 0, 4, "" }, "4, LIBUSB_SUCCESS / LIBUSB_TRANSFER_COMPLETED, 0",
          "bulk 0x2 length 4 timeout 0 '1234'" },
        { "h:bulk_transfer(0x81, 4)", { LIBUSB_ERROR_PIPE, 0, "" }, "nil, LIBUSB_ERROR_PIPE, -9", "bulk 0x81 length 4 timeout 0" },
        { "h:interrupt_transfer(0x02, '12345678')", { 0, 8, "" }, "8", "interrupt 0x2 length 8 timeout 0 '12345678'" },
        { "h:interrupt_transfer(0x83, 8, 10)", { 0, 2, "hi" }, "hi", "interrupt 0x83 length 8 timeout 10" },
        { "h:interrupt_transfer(0x83, 8)", { LIBUSB_ERROR_TIMEOUT, 1, "h" }, "h, LIBUSB_ERROR_TIMEOUT, -7",
          "interrupt 0x83 length 8 timeout 0" },
        { "h:interrupt_transfer(0x03, 99)", { LIBUSB_ERROR_TIMEOUT, 1, "" }, "1, LIBUSB_ERROR_TIMEOUT, -7",
          "interrupt 0x3 length 2 timeout 0 '99'" },
        { "h:interrupt_transfer(0x83, 8)", { LIBUSB_ERROR_NO_DEVICE, 0, "" }, "nil, LIBUSB_ERROR_NO_DEVICE, -4",
          "interrupt 0x83 length 8 timeout 0" },
    };

    for (auto& c : cases)
    {
        // One reply is queued right before the call that uses it, so replies and cases stay in
        // step.
        usb.replies.push_back (c.reply);
        EXPECT_EQ (lua.run (std::string ("return ") + c.call), c.result) << c.call;
        EXPECT_EQ (lastData(), c.sent) << c.call;
    }

    // The length has to be checked before it is narrowed: 2^40 cut to 32 bits would be 0 and pass
    // the range. The message with the full 1099511627776 shows that the check sees the original
    // number. Reply and sent text do not matter here, since no call is made.
    const Case refused[] =
    {
        { "h:bulk_transfer(0x02, {})", {}, "bad argument #2 to 'bulk_transfer' (string expected, got table)", nullptr },
        { "h:interrupt_transfer(0x02, true)", {}, "bad argument #2 to 'interrupt_transfer' (string expected, got boolean)", nullptr },
        { "h:bulk_transfer(0x81, -1)", {}, "bad argument #2 to 'bulk_transfer' (0 to 16777216 expected, got -1)", nullptr },
        { "h:interrupt_transfer(0x81, 2^40)", {}, "bad argument #2 to 'interrupt_transfer' (0 to 16777216 expected, got 1099511627776)", nullptr },
        { "h:bulk_transfer(0x81, 'x')", {}, "bad argument #2 to 'bulk_transfer' (number expected, got string)", nullptr },
        { "h:bulk_transfer()", {}, "bad argument #1 to 'bulk_transfer' (number expected, got no value)", nullptr },
    };

    usb.dataCalls.clear();
    for (auto& c : refused)
        EXPECT_EQ (lua.run (std::string ("return ") + c.call), std::string ("error: test:1: ") + c.result) << c.call;
    EXPECT_TRUE (usb.dataCalls.empty());
}

TEST_F (TreskLuaUsbDeviceTest, DescriptorRequestsAreStandardControlRequests)
{
    // The request value has the descriptor type in its high byte and the index in its low byte, so
    // string (3) number 2 becomes 0x302. The language goes into the index field, and the time-out
    // is fixed at 1000.
    usb.replies.push_back ({ 4, 4, std::string ("\x04\x03\x41\x00", 4) });
    EXPECT_EQ (lua.run ("return #h:get_string_descriptor(2, 0x409, 255)"), "4");
    EXPECT_EQ (lastData(), "control 0x80 6 0x302 0x409 length 255 timeout 1000");

    // The index must not carry into the type: 0x101 contributes its low byte, giving 0x2901, where
    // adding it uncut would give 0x2a01.
    usb.replies.push_back ({ 5, 5, "\x05\x29\x01\x02\x03" });
    EXPECT_EQ (lua.run ("return #h:get_descriptor(0x29, 0x101, 5)"), "5");
    EXPECT_EQ (lastData(), "control 0x80 6 0x2901 0 length 5 timeout 1000");

    struct Case { const char* call; const char* error; };
    // A raw descriptor request allows a length of 0, whereas the ASCII call starts at 1. Both stop
    // at 65535.
    const Case cases[] =
    {
        { "h:get_descriptor('string', 0, 70000)", "bad argument #3 to 'get_descriptor' (0 to 65535 expected, got 70000)" },
        { "h:get_string_descriptor(1, 0, -1)", "bad argument #3 to 'get_string_descriptor' (0 to 65535 expected, got -1)" },
        { "h:get_string_descriptor_ascii(1, 0)", "bad argument #2 to 'get_string_descriptor_ascii' (1 to 65535 expected, got 0)" },
        { "h:get_string_descriptor_ascii(1)", "bad argument #2 to 'get_string_descriptor_ascii' (number expected, got no value)" },
    };

    for (auto& c : cases)
        EXPECT_EQ (lua.run (std::string ("return ") + c.call), std::string ("error: test:1: ") + c.error) << c.call;
}

TEST_F (TreskLuaUsbDeviceTest, GetDescriptorBuildsRecordsOverTheReceivedBytes)
{
    // Multi-byte fields are little-endian, so the bytes 34 12 read as 0x1234, or 4660.
    const std::string device ("\x12\x01\x00\x02\xff\x00\x00\x40\x34\x12\x78\x56\x00\x01\x01\x02\x03\x01", 18);
    // This is the bare 9-byte header. It announces 32 bytes in total and 2 interfaces, none of
    // which are included.
    const std::string config ("\x09\x02\x20\x00\x02\x01\x00\x80\x32", 9);

    struct Case { const char* type; int askedType; std::string reply; const char* check; const char* result; };
    // A type may be given by short name, full constant name or number. Known structures become
    // records; strings and unknown types such as 0x22 stay raw bytes. The arrays are empty
    // whatever the counts say, because the reply has no parsed tree behind it: 2 interfaces
    // announced, none listed. Fields past the end of a short reply read as 0, as idVendor does
    // after 4 bytes.
    const Case cases[] =
    {
        { "'device'", 1, device, "r.idVendor, r.idProduct, tostring(r):match('^(%a+_%a+):')", "4660, 22136, device_descriptor" },
        { "'LIBUSB_DT_DEVICE'", 1, device, "r.bNumConfigurations", "1" },
        { "1", 1, device, "r.bcdUSB", "512" },
        { "'config'", 2, config, "r.wTotalLength, r.bNumInterfaces, r.MaxPower, #r.interface, r.extra, tostring(r):match('^(%a+_%a+):')",
          "32, 2, 50, 0, nil, config_descriptor" },
        { "'interface'", 4, std::string ("\x09\x04\x01\x00\x03\xff\x00\x00\x00", 9), "r.bInterfaceNumber, r.bNumEndpoints, #r.endpoint",
          "1, 3, 0" },
        { "usb.DT_ENDPOINT", 5, std::string ("\x07\x05\x81\x02\x00\x02\x00", 7), "r.bEndpointAddress, r.wMaxPacketSize, r.bRefresh",
          "129, 512, 0" },
        { "'string'", 3, std::string ("\x04\x03\x41\x00", 4), "#r, r:byte(3)", "4, 65" },
        { "0x22", 0x22, "raw", "r", "raw" },
        { "'device'", 1, std::string ("\x12\x01\x00\x02", 4), "r.bLength, r.bcdUSB, r.idVendor", "18, 512, 0" },
    };

    for (auto& c : cases)
    {
        // The length comes from the result, as in a libusb control transfer, so the transferred
        // count can stay 0.
        usb.replies.push_back ({ (int) c.reply.size(), 0, c.reply });
        EXPECT_EQ (lua.run (std::string ("local r = h:get_descriptor(") + c.type + ", 0, 255) return " + c.check), c.result) << c.type;
        ASSERT_FALSE (usb.dataCalls.empty());
        EXPECT_EQ (usb.dataCalls.back().value, c.askedType << 8) << c.type;
    }

    // Such a configuration is not the parser's: freeing it only releases the record.
    usb.replies.push_back ({ 9, 0, config });
    // Reading a field goes through the metatable, where Lua has no function name to report, hence
    // the '?' in the message.
    EXPECT_EQ (lua.run ("local r = h:get_descriptor('config', 0, 9) r.extra = 'xy' r:free_config_descriptor() "
                        "return r.extra"),
               "error: bad argument #1 to '?' (context has already been deinitialized)");
    EXPECT_EQ (lua.run ("collectgarbage() return 1"), "1");
    // The parser's release must not get memory that the parser did not allocate, neither from the
    // explicit free nor from the collection.
    EXPECT_TRUE (usb.freedConfigs.empty());

    usb.replies.push_back ({ LIBUSB_ERROR_TIMEOUT, 0, "" });
    EXPECT_EQ (lua.run ("return h:get_descriptor('device', 0, 18)"), "nil, LIBUSB_ERROR_TIMEOUT, -7");

    // Names are matched by exact case, and a numeric string is not converted, so '1' is refused
    // although the number 1 is valid.
    const std::string error = "error: test:1: bad argument #1 to 'get_descriptor' (enum libusb_descriptor_type expected, got ";
    for (auto* type : { "'foo'", "'CONFIG'", "'1'" })
        EXPECT_EQ (lua.run (std::string ("return h:get_descriptor(") + type + ", 0, 18)"), error + "string)") << type;
    EXPECT_EQ (lua.run ("return h:get_descriptor({}, 0, 18)"), error + "table)");
}

//==============================================================================
TEST_F (TreskLuaUsbDeviceTest, ConfigurationRecordsWalkTheParsersTree)
{
    // The rest of the test works on this one configuration, and the changes made to it add up from
    // step to step.
    ASSERT_EQ (lua.run ("cfg = dev:get_active_config_descriptor() return #cfg.interface"), "2");

    struct Case { const char* expression; const char* result; };
    // Each access to an interface creates a new record, so two reads compare unequal. The record
    // keeps its parent in its environment, so the configuration cannot be collected while a part
    // of it is in use.
    const Case cases[] =
    {
        { "tostring(cfg.interface[1]):match('^interface: 0x%x+$') ~= nil", "true" },
        { "cfg.interface[1] ~= cfg.interface[1], debug.getfenv(cfg.interface[2])[1] == cfg", "true, true" },
        { "#cfg.interface[1].altsetting, cfg.interface[1].num_altsetting, #cfg.interface[2].altsetting", "2, 2, 1" },
        { "cfg.interface[1].altsetting[2].bAlternateSetting, #cfg.interface[1].altsetting[2].endpoint", "1, 0" },
        { "next(cfg.interface[1].altsetting[2].endpoint)", "nil" },
        { "cfg.interface[1].altsetting[1].endpoint[2].wMaxPacketSize, cfg.interface[1].altsetting[1].endpoint[2].extra", "512, ep" },
        { "cfg.interface[1].altsetting[1].endpoint[1].extra, cfg.interface[1].altsetting[1].extra, cfg.extra", "nil, alt0, cfg" },
        { "cfg.interface[2].altsetting[1].endpoint[1].bEndpointAddress", "131" },
        { "cfg.bLength, cfg.bDescriptorType, cfg.wTotalLength, cfg.bConfigurationValue, cfg.MaxPower", "9, 2, 4660, 1, 50" },
        { "cfg.foo, cfg.free_config_descriptor == getmetatable(cfg).methods.free_config_descriptor", "nil, true" },
    };

    for (auto& c : cases)
        EXPECT_EQ (lua.run (std::string ("return ") + c.expression), c.result) << c.expression;

    struct Write { const char* code; const char* result; };
    // These run in order on the same records. Numbers wrap to the field's width, so an interval of
    // 300 reads back as 300 - 256 = 44, and a number given as extra bytes is stored as its text,
    // "123". The arrays have no setter, since replacing one would detach the record from the
    // parser's tree.
    const Write writes[] =
    {
        { "local e = cfg.interface[1].altsetting[1].endpoint[1] e.extra = 123 return e.extra", "123" },
        { "local e = cfg.interface[1].altsetting[1].endpoint[1] e.bInterval = 300 return e.bInterval", "44" },
        { "cfg.bLength = 3.9 return cfg.bLength", "3" },
        { "cfg.bLength = '7' return cfg.bLength", "7" },
        { "cfg.bLength = {}", "error: invalid value for field bLength (number expected, got table)" },
        { "cfg.extra = true", "error: invalid value for field extra (string expected, got boolean)" },
        { "cfg.interface = {}", "error: no setter for field interface" },
        { "cfg.interface[1].altsetting = {}", "error: no setter for field altsetting" },
        { "cfg.interface[1].altsetting[1].endpoint = 1", "error: no setter for field endpoint" },
        { "getmetatable(cfg).setters.bLength(cfg)", "error: invalid value for field bLength (number expected, got no value)" },
        { "getmetatable(cfg).getters.bLength(dev)",
          "error: test:1: bad argument #1 to 'bLength' (struct libusb_config_descriptor expected, got userdata)" },
    };

    for (auto& w : writes)
        EXPECT_EQ (lua.run (w.code), w.result) << w.code;

    // The extra bytes written through one record stay for the others.
    EXPECT_EQ (lua.run ("collectgarbage() collectgarbage() return cfg.interface[1].altsetting[1].endpoint[1].extra"), "123");

    // Counts the script writes are kept; the arrays stay within the parser's.
    EXPECT_EQ (lua.run ("cfg.bNumInterfaces = 200 cfg.interface[1].num_altsetting = 7 cfg.interface[1].altsetting[1].bNumEndpoints = 9 "
                        "cfg.interface[1].altsetting[2].extra = 'new' cfg.extra = 'changed' "
                        "return cfg.bNumInterfaces, #cfg.interface, cfg.interface[1].num_altsetting, #cfg.interface[1].altsetting, "
                        "#cfg.interface[1].altsetting[1].endpoint"),
               "200, 2, 7, 2, 2");
    // The array length is the smaller of the written count and the parser's: 200 gave 2, and 1
    // gives 1.
    EXPECT_EQ (lua.run ("cfg.bNumInterfaces = 1 return #cfg.interface"), "1");

    // The parser's release gets its own counts and extra bytes back.
    EXPECT_EQ (lua.run ("interface = cfg.interface[1] alt = interface.altsetting[1] "
                        "cfg:free_config_descriptor() return cfg:free_config_descriptor()"),
               "error: test:1: calling 'free_config_descriptor' on bad self (context has already been deinitialized)");
    // The second explicit free raised, so the parser's release ran just once.
    ASSERT_EQ (usb.freedConfigs.size(), 1u);
    // libusb's release walks the tree by its counts and frees the extra pointers. The script left
    // 1, 7 and 9 as counts and its own strings as extra bytes, so the originals must be restored
    // before the release.
    EXPECT_TRUE (usb.freedConfigs[0].parserValues);
    EXPECT_EQ (usb.freedConfigs[0].interfaces, 2);
    EXPECT_EQ (usb.freedConfigs[0].altsettings, (std::vector<int> { 2, 1 }));

    // interface and alt were fetched before the release and point into the freed tree, so they
    // have to raise just as cfg does.
    for (auto* read : { "cfg.bLength", "cfg.interface", "interface.num_altsetting", "interface.altsetting", "alt.extra",
                        "alt.bLength" })
        EXPECT_EQ (lua.run (std::string ("return ") + read),
                   "error: bad argument #1 to '?' (context has already been deinitialized)") << read;
    EXPECT_EQ (lua.run ("alt.bLength = 1"), "error: bad argument #1 to '?' (context has already been deinitialized)");

    // Collection frees what the parser made once.
    EXPECT_EQ (lua.run ("local c = dev:get_config_descriptor(1) c = nil interface, alt, cfg = nil collectgarbage() return 1"), "1");
    // One release for cfg, done by hand, and one for the collected configuration. A third would
    // mean that collecting cfg had released it again.
    EXPECT_EQ (usb.freedConfigs.size(), 2u);
    EXPECT_EQ (usb.parsedConfigs(), 0);
}

TEST_F (TreskLuaUsbDeviceTest, WrongAndReleasedRecordsRaiseAndTheStateGoesOn)
{
    // Prepares a record of each further kind: a configuration, a transfer and a handle that is
    // already closed.
    ASSERT_EQ (lua.run ("cfg = dev:get_active_config_descriptor() t = usb.alloc_transfer() "
                        "closed = dev:open() closed:close() return 1"), "1");

    struct Case { const char* code; const char* error; };
    // A userdata of the wrong kind is told apart by type, even one from another library such as
    // io.stdout. A closed handle gives one wording with a colon call and another with a dot. In
    // the last case the finalizers are called on foreign records and must do nothing, so the
    // script reaches its own error, which fits the pattern of the table.
    const Case cases[] =
    {
        { "dev.open(h)", "bad argument #1 to 'open' (struct libusb_device expected, got userdata)" },
        { "h.close(dev)", "bad argument #1 to 'close' (struct libusb_device_handle expected, got userdata)" },
        { "h.get_device()", "bad argument #1 to 'get_device' (struct libusb_device_handle expected, got no value)" },
        { "dev.get_bus_number(io.stdout)", "bad argument #1 to 'get_bus_number' (struct libusb_device expected, got userdata)" },
        { "dev.get_max_packet_size(dev)", "bad argument #2 to 'get_max_packet_size' (number expected, got no value)" },
        { "dev:get_max_packet_size()", "bad argument #1 to 'get_max_packet_size' (number expected, got no value)" },
        { "dev:get_config_descriptor({})", "bad argument #1 to 'get_config_descriptor' (number expected, got table)" },
        { "t.submit(h)", "bad argument #1 to 'submit' (struct libusb_transfer expected, got userdata)" },
        { "t.cancel(ctx)", "bad argument #1 to 'cancel' (struct libusb_transfer expected, got userdata)" },
        { "cfg.free_config_descriptor(dev)",
          "bad argument #1 to 'free_config_descriptor' (struct libusb_config_descriptor expected, got userdata)" },
        { "h:set_interface_alt_setting(1)", "bad argument #2 to 'set_interface_alt_setting' (number expected, got no value)" },
        { "h:claim_interface('x')", "bad argument #1 to 'claim_interface' (number expected, got string)" },
        { "h:get_descriptor()", "bad argument #1 to 'get_descriptor' (enum libusb_descriptor_type expected, got no value)" },
        { "h:get_string_descriptor(1, 2)", "bad argument #3 to 'get_string_descriptor' (number expected, got no value)" },
        { "closed:claim_interface(1)", "calling 'claim_interface' on bad self (context has already been deinitialized)" },
        { "closed.get_device(closed)", "bad argument #1 to 'get_device' (context has already been deinitialized)" },
        { "closed:bulk_transfer(1, 'x')", "calling 'bulk_transfer' on bad self (context has already been deinitialized)" },
        { "usb.get_device_list(h)", "bad argument #1 to 'get_device_list' (libusb_context expected, got userdata)" },
        { "getmetatable(cfg).__gc(h) getmetatable(t).__gc(cfg) getmetatable(h).__gc(t) error('no error')",
          "no error" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (lua.run (c.code), std::string ("error: test:1: ") + c.error) << c.code;
        // After every error the device, handle, configuration and transfer must still work. This
        // also shows that the foreign finalizer calls released none of them.
        EXPECT_EQ (lua.run ("return dev:get_bus_number(), h:claim_interface(0), #cfg.interface, t.flags"), "3, true, 2, 0") << c.code;
    }

    // Ordinary collection must still release everything after all the misuse, leaving no
    // configuration or transfer behind.
    EXPECT_EQ (lua.run ("cfg, t, closed = nil collectgarbage() return 1"), "1");
    EXPECT_EQ (usb.parsedConfigs(), 0);
    EXPECT_EQ (usb.liveTransfers(), 0);
}

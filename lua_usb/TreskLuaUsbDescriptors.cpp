/*
 * Gives Lua the fields of libusb's device, configuration, interface and endpoint descriptors as
 * getters and setters generated from tables of names, offsets and kinds. A getter or setter
 * resolves its record through checkDescriptor, which walks from a nested record up to its
 * configuration, and then reads or writes the structure in place. Because scripts may overwrite
 * counts and extra bytes, adoptParsedConfig first saves what libusb's parser made; array reads are
 * capped by those values, and releaseConfig puts them back before libusb frees the configuration.
 * Descriptors built over received bytes live in a Lua block instead.
 */
#include "lua_usb/TreskLuaUsbRecords.h"
#include "lua_usb/TreskUsbBackend.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace TreskLuaUsb
{
    namespace
    {
        // The fixed fields of each structure lie as the descriptor's bytes do.
        static_assert (sizeof (libusb_device_descriptor) == 18, "the device descriptor is its 18 bytes");
        // MaxPower at offset 8 is the last of nine packed bytes, so pushDescriptorOverBytes can
        // copy nine received bytes straight onto the structure and still stop short of the
        // pointers behind them. The two asserts below serve the same copy.
        static_assert (offsetof (libusb_config_descriptor, MaxPower) == 8, "the configuration's fixed fields are its 9 bytes");
        static_assert (offsetof (libusb_interface_descriptor, iInterface) == 8, "the interface's fixed fields are its 9 bytes");
        static_assert (offsetof (libusb_endpoint_descriptor, bSynchAddress) == 8, "the endpoint's fixed fields are its 9 bytes");

        // Decides how getField and setField treat a field. The array kinds must stay last, because
        // fieldFunctions tells them from the writable kinds with kind >= Kind::interfaces; a
        // scalar kind placed after them would get no setter.
        enum class Kind
        {
            u8, u16, i32,
            extra,                       // offset: the bytes, second: their count
            interfaces, altsettings, endpoints   // offset: the array, second: its count
        };

        struct Field
        {
            const char* name;
            size_t offset;
            Kind kind;
            // Offset of the member that counts what the pointer at offset refers to. Scalar kinds
            // leave it 0 and do not read it.
            size_t second = 0;
        };

        // The member's own name becomes the Lua field name, so bcdUSB yields { "bcdUSB", 2,
        // Kind::u16 }. The kind has to match the member's width by hand, since the accessors go
        // through the offset and no compiler check ties the two together.
        #define TRESK_USB_FIELD(type, name, kind) Field { #name, offsetof (type, name), Kind::kind }
        #define TRESK_USB_EXTRA(type) Field { "extra", offsetof (type, extra), Kind::extra, offsetof (type, extra_length) }

        constexpr Field deviceDescriptorFields[] =
        {
            TRESK_USB_FIELD (libusb_device_descriptor, bLength, u8),
            TRESK_USB_FIELD (libusb_device_descriptor, bDescriptorType, u8),
            TRESK_USB_FIELD (libusb_device_descriptor, bcdUSB, u16),
            TRESK_USB_FIELD (libusb_device_descriptor, bDeviceClass, u8),
            TRESK_USB_FIELD (libusb_device_descriptor, bDeviceSubClass, u8),
            TRESK_USB_FIELD (libusb_device_descriptor, bDeviceProtocol, u8),
            TRESK_USB_FIELD (libusb_device_descriptor, bMaxPacketSize0, u8),
            TRESK_USB_FIELD (libusb_device_descriptor, idVendor, u16),
            TRESK_USB_FIELD (libusb_device_descriptor, idProduct, u16),
            TRESK_USB_FIELD (libusb_device_descriptor, bcdDevice, u16),
            TRESK_USB_FIELD (libusb_device_descriptor, iManufacturer, u8),
            TRESK_USB_FIELD (libusb_device_descriptor, iProduct, u8),
            TRESK_USB_FIELD (libusb_device_descriptor, iSerialNumber, u8),
            TRESK_USB_FIELD (libusb_device_descriptor, bNumConfigurations, u8),
        };

        constexpr Field endpointFields[] =
        {
            TRESK_USB_FIELD (libusb_endpoint_descriptor, bLength, u8),
            TRESK_USB_FIELD (libusb_endpoint_descriptor, bDescriptorType, u8),
            TRESK_USB_FIELD (libusb_endpoint_descriptor, bEndpointAddress, u8),
            TRESK_USB_FIELD (libusb_endpoint_descriptor, bmAttributes, u8),
            TRESK_USB_FIELD (libusb_endpoint_descriptor, wMaxPacketSize, u16),
            TRESK_USB_FIELD (libusb_endpoint_descriptor, bInterval, u8),
            TRESK_USB_FIELD (libusb_endpoint_descriptor, bRefresh, u8),
            TRESK_USB_FIELD (libusb_endpoint_descriptor, bSynchAddress, u8),
            TRESK_USB_EXTRA (libusb_endpoint_descriptor),
        };

        // The endpoint array takes its length from bNumEndpoints, which is also a writable field
        // of its own. getField therefore holds the count against the parser's before it walks the
        // array.
        constexpr Field interfaceDescriptorFields[] =
        {
            TRESK_USB_FIELD (libusb_interface_descriptor, bLength, u8),
            TRESK_USB_FIELD (libusb_interface_descriptor, bDescriptorType, u8),
            TRESK_USB_FIELD (libusb_interface_descriptor, bInterfaceNumber, u8),
            TRESK_USB_FIELD (libusb_interface_descriptor, bAlternateSetting, u8),
            TRESK_USB_FIELD (libusb_interface_descriptor, bNumEndpoints, u8),
            TRESK_USB_FIELD (libusb_interface_descriptor, bInterfaceClass, u8),
            TRESK_USB_FIELD (libusb_interface_descriptor, bInterfaceSubClass, u8),
            TRESK_USB_FIELD (libusb_interface_descriptor, bInterfaceProtocol, u8),
            TRESK_USB_FIELD (libusb_interface_descriptor, iInterface, u8),
            Field { "endpoint", offsetof (libusb_interface_descriptor, endpoint), Kind::endpoints,
                    offsetof (libusb_interface_descriptor, bNumEndpoints) },
            TRESK_USB_EXTRA (libusb_interface_descriptor),
        };

        // num_altsetting is a plain int in libusb's structure and not a descriptor byte, hence i32
        // here and the wide count in shapeOf.
        constexpr Field interfaceFields[] =
        {
            Field { "altsetting", offsetof (libusb_interface, altsetting), Kind::altsettings,
                    offsetof (libusb_interface, num_altsetting) },
            TRESK_USB_FIELD (libusb_interface, num_altsetting, i32),
        };

        constexpr Field configFields[] =
        {
            TRESK_USB_FIELD (libusb_config_descriptor, bLength, u8),
            TRESK_USB_FIELD (libusb_config_descriptor, bDescriptorType, u8),
            TRESK_USB_FIELD (libusb_config_descriptor, wTotalLength, u16),
            TRESK_USB_FIELD (libusb_config_descriptor, bNumInterfaces, u8),
            TRESK_USB_FIELD (libusb_config_descriptor, bConfigurationValue, u8),
            TRESK_USB_FIELD (libusb_config_descriptor, iConfiguration, u8),
            TRESK_USB_FIELD (libusb_config_descriptor, bmAttributes, u8),
            TRESK_USB_FIELD (libusb_config_descriptor, MaxPower, u8),
            Field { "interface", offsetof (libusb_config_descriptor, interface), Kind::interfaces,
                    offsetof (libusb_config_descriptor, bNumInterfaces) },
            TRESK_USB_EXTRA (libusb_config_descriptor),
        };

        #undef TRESK_USB_FIELD
        #undef TRESK_USB_EXTRA

        // Links a record type to its field table at compile time. list is a reference to the array
        // and not a pointer, so the array bound survives and fieldFunctions can take the number of
        // entries from sizeof.
        template <RecordType type> struct Fields;
        template <> struct Fields<RecordType::deviceDescriptor>    { static constexpr auto& list = deviceDescriptorFields; };
        template <> struct Fields<RecordType::endpointDescriptor>  { static constexpr auto& list = endpointFields; };
        template <> struct Fields<RecordType::interfaceDescriptor> { static constexpr auto& list = interfaceDescriptorFields; };
        template <> struct Fields<RecordType::interface>           { static constexpr auto& list = interfaceFields; };
        template <> struct Fields<RecordType::configDescriptor>    { static constexpr auto& list = configFields; };

        //==============================================================================
        /** The counts and extra bytes of a parsed configuration as libusb's
            parser made them: array reads stay within them and its release
            gets them back. */
        struct ParserValue
        {
            // Tells restoreParserValues which structure type stands behind the untyped pointer,
            // and so which members to write back.
            enum Level { configuration, interface, altsetting, endpoint } level;
            void* structure;
            // Number of interfaces, alternate settings or endpoints directly below this structure;
            // 0 for an endpoint, which has no array.
            int count;
            // The parser's own pointer, not a copy of the bytes: libusb has to get exactly this
            // address back to free it. Null for an interface, which has no extra bytes.
            const unsigned char* extra;
            int extraLength;
        };

        struct ParserValues
        {
            int size;
            // First element of a list that runs on past the struct. saveParserValues allocates the
            // rest in the same block, so one free releases the whole list.
            ParserValue values[1];
        };

        // Takes whatever counts and pointers it finds as the parser's, so it must run before a
        // script can reach the configuration. It returns null when there is no memory and leaves
        // config as it was in either case.
        ParserValues* saveParserValues (libusb_config_descriptor* config)
        {
            // One entry for the configuration, then one per interface, alternate setting and
            // endpoint. Two interfaces with one setting of two endpoints each need 1 + 2 * (1 + 1
            // + 2) = 9 entries.
            int size = 1;
            for (int i = 0; i < config->bNumInterfaces; ++i)
            {
                size += 1 + config->interface[i].num_altsetting;
                for (int a = 0; a < config->interface[i].num_altsetting; ++a)
                    size += config->interface[i].altsetting[a].bNumEndpoints;
            }

            // The header already contains one entry, so the block has room for one more than size
            // counts. With malloc a failure comes back as null; a Lua allocation would raise an
            // error and leave config unfreed.
            auto* saved = static_cast<ParserValues*> (std::malloc (sizeof (ParserValues) + (size_t) size * sizeof (ParserValue)));
            if (saved == nullptr)
                return nullptr;

            int n = 0;
            auto add = [saved, &n] (ParserValue::Level level, const void* structure, int count,
                                    const unsigned char* extra, int extraLength)
            {
                saved->values[n++] = { level, const_cast<void*> (structure), count, extra, extraLength };
            };

            // Walks with the same limits as the counting above. The two must change together, or
            // add would write past the block.
            add (ParserValue::configuration, config, config->bNumInterfaces, config->extra, config->extra_length);
            for (int i = 0; i < config->bNumInterfaces; ++i)
            {
                auto& interface = config->interface[i];
                add (ParserValue::interface, &interface, interface.num_altsetting, nullptr, 0);
                for (int a = 0; a < interface.num_altsetting; ++a)
                {
                    auto& alt = interface.altsetting[a];
                    add (ParserValue::altsetting, &alt, alt.bNumEndpoints, alt.extra, alt.extra_length);
                    for (int e = 0; e < alt.bNumEndpoints; ++e)
                        add (ParserValue::endpoint, &alt.endpoint[e], 0, alt.endpoint[e].extra, alt.endpoint[e].extra_length);
                }
            }

            saved->size = n;
            return saved;
        }

        // Finds the saved entry by the structure's address, which stays valid because the array
        // pointers have no setters. The result is null without a root, and for a configuration
        // over received bytes, which carries no saved values.
        const ParserValue* findParserValue (const Record* root, const void* structure)
        {
            auto* saved = root != nullptr ? static_cast<const ParserValues*> (root->detail) : nullptr;
            if (saved != nullptr)
                for (int i = 0; i < saved->size; ++i)
                    if (saved->values[i].structure == structure)
                        return &saved->values[i];
            return nullptr;
        }

        // Undoes what setters did to counts and extra bytes. The order of the entries does not
        // matter, since each structure is reached by its saved address and not through its
        // parent's count.
        void restoreParserValues (ParserValues* saved)
        {
            for (int i = 0; i < saved->size; ++i)
            {
                auto& v = saved->values[i];
                switch (v.level)
                {
                    case ParserValue::configuration:
                    {
                        auto* c = static_cast<libusb_config_descriptor*> (v.structure);
                        // The count was read from this same uint8_t member, so narrowing it again
                        // loses nothing.
                        c->bNumInterfaces = (uint8_t) v.count;
                        c->extra = v.extra;
                        c->extra_length = v.extraLength;
                        break;
                    }
                    case ParserValue::interface:
                        static_cast<libusb_interface*> (v.structure)->num_altsetting = v.count;
                        break;
                    case ParserValue::altsetting:
                    {
                        auto* a = static_cast<libusb_interface_descriptor*> (v.structure);
                        a->bNumEndpoints = (uint8_t) v.count;
                        a->extra = v.extra;
                        a->extra_length = v.extraLength;
                        break;
                    }
                    case ParserValue::endpoint:
                    {
                        auto* e = static_cast<libusb_endpoint_descriptor*> (v.structure);
                        e->extra = v.extra;
                        e->extra_length = v.extraLength;
                        break;
                    }
                }
            }
        }

        // Shared by the explicit free and the collector, which both check for a live pointer
        // first. Pointer and detail are cleared at the start, so the record counts as released and
        // a later collection finds nothing to do.
        void releaseConfig (Record* r)
        {
            auto* config = static_cast<libusb_config_descriptor*> (r->pointer);
            auto* saved = static_cast<ParserValues*> (r->detail);
            r->pointer = nullptr;
            r->detail = nullptr;

            // One built over received bytes has nothing of the parser's.
            if (saved == nullptr)
                return;

            // By now extra may point into a Lua string and a count may differ from the real array.
            // libusb frees the extra bytes and walks the arrays by these members, so the parser's
            // values have to be back before the call below.
            restoreParserValues (saved);
            std::free (saved);
            TreskUsbBackend::get().freeConfigDescriptor (config);
        }

        //==============================================================================
        /** Argument 1 as a live descriptor record of the type. Records inside
            a configuration hold their parents up to it (environment index 1),
            and answer as released once it is. *root is the configuration (null
            for records over a block of their own); with keepRoot its userdata
            is left on the stack. */
        Record* checkDescriptor (lua_State* L, RecordType type, Record** root, bool keepRoot = false)
        {
            auto* record = checkRecord (L, 1, type);
            *root = nullptr;

            if (type == RecordType::configDescriptor)
            {
                *root = record;
                if (keepRoot)
                    lua_pushvalue (L, 1);
                return record;
            }

            // A device descriptor lies in a block of its own with no configuration above it, so
            // there is no chain to follow.
            if (type == RecordType::deviceDescriptor)
                return record;

            lua_pushvalue (L, 1);
            // An endpoint needs three steps: its interface descriptor, the interface, the
            // configuration. The limit of four ends the walk on a chain that does not lead there.
            for (int depth = 0; depth < 4; ++depth)
            {
                lua_getfenv (L, -1);
                if (! lua_istable (L, -1))
                    break;
                lua_rawgeti (L, -1, 1);
                // The parent takes the stack slot of the record it came from and the pop drops the
                // environment, so the next round again starts with a single value on top.
                lua_replace (L, -3);
                lua_pop (L, 1);

                if (lua_type (L, -1) != LUA_TUSERDATA)
                    break;

                // pushDescriptorOverBytes sets no metatable on its block, which is how the walk
                // tells it from a parent record. *root stays null in this case, and nothing is
                // left on the stack even with keepRoot.
                if (! lua_getmetatable (L, -1))
                {
                    // A block of received bytes: the record owns what it points to.
                    lua_pop (L, 1);
                    return record;
                }
                lua_pop (L, 1);

                if (auto* config = testRecord (L, -1, RecordType::configDescriptor))
                {
                    // The configuration's memory has already gone back to libusb. Child records a
                    // script still holds end here with the released error instead of reading freed
                    // structures.
                    if (config->pointer == nullptr)
                        break;
                    *root = config;
                    if (! keepRoot)
                        lua_pop (L, 1);
                    return record;
                }

                auto* parent = testRecord (L, -1, RecordType::interfaceDescriptor);
                if (parent == nullptr)
                    parent = testRecord (L, -1, RecordType::interface);
                if (parent == nullptr || parent->pointer == nullptr)
                    break;
            }

            luaL_argerror (L, 1, releasedText);
            return nullptr;
        }

        // How getField steps through an array: the record type to push, the stride in bytes, and
        // whether the count is a uint8_t (bNumInterfaces, bNumEndpoints) or an int
        // (num_altsetting).
        struct ArrayShape { RecordType element; size_t elementSize; bool narrowCount; };

        ArrayShape shapeOf (Kind kind)
        {
            switch (kind)
            {
                case Kind::interfaces:  return { RecordType::interface, sizeof (libusb_interface), true };
                case Kind::altsettings: return { RecordType::interfaceDescriptor, sizeof (libusb_interface_descriptor), false };
                default:                return { RecordType::endpointDescriptor, sizeof (libusb_endpoint_descriptor), true };
            }
        }

        // Instantiated per type and field, so the table entry is known at compile time and the
        // result is a plain lua_CFunction that needs no upvalue.
        template <RecordType type, size_t index>
        int getField (lua_State* L)
        {
            constexpr const Field& field = Fields<type>::list[index];
            Record* root = nullptr;
            auto* record = checkDescriptor (L, type, &root);
            void* base = record->pointer;

            switch (field.kind)
            {
                case Kind::u8:  lua_pushinteger (L, readAt<uint8_t> (base, field.offset)); return 1;
                case Kind::u16: lua_pushinteger (L, readAt<uint16_t> (base, field.offset)); return 1;
                case Kind::i32: lua_pushinteger (L, readAt<int32_t> (base, field.offset)); return 1;

                case Kind::extra:
                {
                    auto* bytes = readAt<const unsigned char*> (base, field.offset);
                    const auto length = readAt<int> (base, field.second);
                    // A null pointer reads as nil, while a pointer with length 0 reads as an empty
                    // string, for instance after a script has assigned one.
                    if (bytes == nullptr)
                        lua_pushnil (L);
                    else
                        lua_pushlstring (L, reinterpret_cast<const char*> (bytes), (size_t) (length > 0 ? length : 0));
                    return 1;
                }

                default:
                {
                    const auto shape = shapeOf (field.kind);
                    // The width must match the member: reading bNumEndpoints as an int would take
                    // in the bytes next to it.
                    int count = shape.narrowCount ? readAt<uint8_t> (base, field.second) : readAt<int32_t> (base, field.second);

                    // At most what the parser made; none over received bytes.
                    auto* parsed = findParserValue (root, base);
                    const int parserCount = parsed != nullptr ? parsed->count : 0;
                    // A script may have changed the count. With two parsed endpoints,
                    // bNumEndpoints set to 5 still gives two records and set to 1 gives one.
                    if (count > parserCount)
                        count = parserCount;
                    if (count < 0)
                        count = 0;

                    auto* elements = readAt<unsigned char*> (base, field.offset);
                    if (elements == nullptr)
                        count = 0;

                    lua_createtable (L, count, 0);
                    for (int i = 0; i < count; ++i)
                    {
                        // The element is a view into the parsed array, not a copy. Index 1 makes
                        // the record being read its parent, which keeps the memory reachable and
                        // gives checkDescriptor its path to the configuration.
                        pushRecord (L, shape.element, elements + (size_t) i * shape.elementSize, nullptr, 1);
                        lua_rawseti (L, -2, i + 1);
                    }
                    return 1;
                }
            }
        }

        // Writes straight into the structure, so other records of the same structure see the
        // change. The value's type is checked before the record is resolved.
        template <RecordType type, size_t index>
        int setField (lua_State* L)
        {
            constexpr const Field& field = Fields<type>::list[index];

            if (field.kind == Kind::extra)
            {
                if (! lua_isstring (L, 2))
                    return raiseFieldError (L, "invalid value for field %s (string expected, got %s)", field.name, 2);

                Record* root = nullptr;
                auto* record = checkDescriptor (L, type, &root, true);
                // With keepRoot the configuration's userdata is on top here. Its index is noted
                // now because the pushes below move the top.
                const int rootIndex = lua_gettop (L);

                size_t length = 0;
                // A number passes lua_isstring and is turned into a string in place by this call.
                // It has to come before the value is stored below, so that the stored string is
                // the one whose bytes the structure will point to.
                auto* bytes = lua_tolstring (L, 2, &length);

                // The bytes live as long as the record, and as long as the
                // configuration: other records of the same structure read them.
                lua_getfenv (L, 1);
                lua_pushvalue (L, 2);
                lua_setfield (L, -2, "extra");
                lua_pop (L, 1);
                if (root != nullptr && root != record)
                {
                    lua_getfenv (L, rootIndex);
                    // The structure's address is the key, so a later write to the same structure
                    // replaces this string. A light userdata key cannot collide with index 1,
                    // where the parent is held, or with the name "extra".
                    lua_pushlightuserdata (L, record->pointer);
                    lua_pushvalue (L, 2);
                    lua_rawset (L, -3);
                    lua_pop (L, 1);
                }

                // Written last, because the calls above can raise a memory error and the structure
                // must not point to a string that nothing keeps alive yet.
                writeAt (record->pointer, field.offset, reinterpret_cast<const unsigned char*> (bytes));
                writeAt (record->pointer, field.second, (int) length);
                return 0;
            }

            if (! lua_isnumber (L, 2))
                return raiseFieldError (L, "invalid value for field %s (number expected, got %s)", field.name, 2);

            Record* root = nullptr;
            auto* record = checkDescriptor (L, type, &root);
            const auto value = toInteger (lua_tonumber (L, 2));

            // Values are cut to the field's width, not refused: 300 in a u8 field becomes 44, and
            // -1 becomes 255.
            switch (field.kind)
            {
                case Kind::u8:  writeAt (record->pointer, field.offset, (uint8_t) value); break;
                case Kind::u16: writeAt (record->pointer, field.offset, (uint16_t) value); break;
                default:        writeAt (record->pointer, field.offset, (int32_t) (uint32_t) value); break;
            }
            return 0;
        }

        // The lists are static because the returned TypeFunctions carries pointers to them; each
        // record type gets its own pair through the template.
        template <RecordType type, size_t... index>
        TypeFunctions fieldFunctions (const luaL_Reg* methods, lua_CFunction gc, std::index_sequence<index...>)
        {
            // Arrays have no setter: their entry is skipped.
            static const luaL_Reg getters[] = { { Fields<type>::list[index].name, getField<type, index> }..., { nullptr, nullptr } };
            static const luaL_Reg setters[] =
            {
                { Fields<type>::list[index].name, Fields<type>::list[index].kind >= Kind::interfaces ? nullptr : setField<type, index> }...,
                { nullptr, nullptr }
            };
            return { methods, getters, setters, gc };
        }

        template <RecordType type>
        TypeFunctions fieldFunctions (const luaL_Reg* methods = noFunctions, lua_CFunction gc = nullptr)
        {
            constexpr size_t count = sizeof (Fields<type>::list) / sizeof (Field);
            return fieldFunctions<type> (methods, gc, std::make_index_sequence<count>());
        }

        //==============================================================================
        int freeConfigDescriptor (lua_State* L)
        {
            // A second call finds the pointer cleared and raises the released error, whereas
            // collectConfig passes over it silently. An explicit free followed by collection
            // therefore frees once.
            auto* record = static_cast<Record*> (luaL_checkudata (L, 1, registryKey (RecordType::configDescriptor)));
            if (record->pointer == nullptr)
                return luaL_argerror (L, 1, releasedText);

            releaseConfig (record);
            return 0;
        }

        int collectConfig (lua_State* L)
        {
            auto* record = testRecord (L, 1, RecordType::configDescriptor);
            if (record != nullptr && record->pointer != nullptr)
                releaseConfig (record);
            return 0;
        }

        const luaL_Reg configMethods[] = { { "free_config_descriptor", freeConfigDescriptor }, { nullptr, nullptr } };
    }

    //==============================================================================
    TypeFunctions descriptorFunctions (RecordType type)
    {
        switch (type)
        {
            case RecordType::deviceDescriptor:    return fieldFunctions<RecordType::deviceDescriptor>();
            case RecordType::endpointDescriptor:  return fieldFunctions<RecordType::endpointDescriptor>();
            case RecordType::interfaceDescriptor: return fieldFunctions<RecordType::interfaceDescriptor>();
            case RecordType::interface:           return fieldFunctions<RecordType::interface>();
            // The configuration alone gets a method and a collector. The other types own no libusb
            // memory, being views into a configuration or into a Lua block.
            default:                              return fieldFunctions<RecordType::configDescriptor> (configMethods, collectConfig);
        }
    }

    // Pushed without a pointer, so that the caller can create the record before asking libusb for
    // anything; adoptParsedConfig fills it in.
    Record* pushConfigRecord (lua_State* L, int parentIndex)
    {
        return pushRecord (L, RecordType::configDescriptor, nullptr, nullptr, parentIndex);
    }

    // Takes ownership of config in both outcomes, so the caller must not free it. Without memory
    // for the saved values, config goes back to libusb at once and the record stays without a
    // pointer.
    void adoptParsedConfig (Record* record, libusb_config_descriptor* config)
    {
        auto* saved = saveParserValues (config);
        if (saved == nullptr)
        {
            TreskUsbBackend::get().freeConfigDescriptor (config);
            return;
        }

        record->pointer = config;
        record->detail = saved;
    }

    void pushDescriptorOverBytes (lua_State* L, int descriptorType, const unsigned char* data, int count)
    {
        // fixed is the number of leading bytes that share the descriptor's layout. Apart from the
        // device descriptor, libusb's pointers and lengths follow them, and those must not be
        // filled from received data.
        struct Shape { RecordType type; size_t size; int fixed; };
        const Shape shape = descriptorType == LIBUSB_DT_DEVICE ? Shape { RecordType::deviceDescriptor, sizeof (libusb_device_descriptor), 18 }
                          : descriptorType == LIBUSB_DT_CONFIG ? Shape { RecordType::configDescriptor, sizeof (libusb_config_descriptor), 9 }
                          : descriptorType == LIBUSB_DT_INTERFACE ? Shape { RecordType::interfaceDescriptor, sizeof (libusb_interface_descriptor), 9 }
                          : Shape { RecordType::endpointDescriptor, sizeof (libusb_endpoint_descriptor), 9 };

        auto* block = lua_newuserdata (L, shape.size);
        // Zeroing covers what the bytes do not reach. The pointers stay null, so extra reads as
        // nil and arrays as empty tables, and a short answer leaves zero fields: a seven-byte
        // endpoint descriptor reads bRefresh and bSynchAddress as 0.
        std::memset (block, 0, shape.size);
        if (count > 0)
            std::memcpy (block, data, (size_t) (count < shape.fixed ? count : shape.fixed));

        // The block becomes the record's parent and so lives as long as the record. It can then
        // leave the stack, with the record alone remaining on top.
        pushRecord (L, shape.type, block, nullptr, lua_gettop (L));
        lua_remove (L, -2);
    }

    int raiseFieldError (lua_State* L, const char* format, const char* field, int valueIndex)
    {
        // The format takes the field name first and the actual Lua type second. lua_error raises
        // the text as it stands, without the position luaL_error puts in front, and does not
        // return; the int result lets setters write it as a return statement.
        lua_pushfstring (L, format, field, luaL_typename (L, valueIndex));
        return lua_error (L);
    }
}

/*
 * Holds the two generated forms of the schemas, protobuf's C++ classes and nanopb's plain records,
 * to the same bytes. Messages are filled by reflection or from text, serialized by the class, and
 * sent through the record by decoding and encoding again. Equal bytes show that nothing was lost,
 * and no result shows that the record refused the input. One test compares the classes with
 * literal bytes, so that both forms can't drift together unnoticed.
 */
#include "zdsp/core/blob.h"

#include "protos/tivel.nanopb.h"
#include "protos/tivel.pb.h"
#include "zdsp_agc.nanopb.h"
#include "zdsp_agc.pb.h"
#include "zdsp_brontaeq.nanopb.h"
#include "zdsp_brontaeq.pb.h"
#include "zdsp_bv3.nanopb.h"
#include "zdsp_bv3.pb.h"
#include "zdsp_mimo_filter.pb.h"
#include "zdsp_safelimiter.nanopb.h"
#include "zdsp_safelimiter.pb.h"
#include "zdsp_virtualbass3.nanopb.h"
#include "zdsp_virtualbass3.pb.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

namespace pb = google::protobuf;
using namespace std::string_literals;

// The buffers that modules and processors exchange hold every state.
static_assert(zdsp_safelimiter_state_size <= 10);
static_assert(zdsp_agc_state_size <= 50);
static_assert(zdsp_virtualbass3_state_size <= 79);
static_assert(zdsp_brontaeq_state_size <= 628);
static_assert(zdsp_bv3_state_size <= 1040);

// A text that doesn't parse is reported as a failure, but the function still returns whatever was
// read.
template <class Message>
std::string encodeText(const std::string& text) {
    Message message;
    EXPECT_TRUE(pb::TextFormat::ParseFromString(text, &message)) << text;
    return message.SerializeAsString();
}

/// The bytes after a trip through the plain record; nothing when it refuses them.
template <class Record>
std::optional<std::string> throughRecord(const std::string& bytes) {
    const auto record = zdsp::decode<Record>(zdsp::make_blob_view(bytes.data(), bytes.size()));
    // Large enough for the biggest state asserted above, 1040 bytes.
    std::string encoded(2048, '\0');
    std::uint32_t written = 0;
    // The record is tested first, because it can't be dereferenced after a failed decode.
    if (!record || zdsp::blob_writer(encoded.data(), encoded.size(), &written).encode(*record, 0) != ZDSP_OK)
        return std::nullopt;
    return encoded.substr(0, written);
}

/// Gives every field a value of its own, and every list `listLength` elements.
void populate(pb::Message& message, int listLength, int& serial) {
    const pb::Reflection& access = *message.GetReflection();
    for (int index = 0; index < message.GetDescriptor()->field_count(); ++index) {
        const pb::FieldDescriptor* field = message.GetDescriptor()->field(index);
        for (int element = 0; element < (field->is_repeated() ? listLength : 1); ++element) {
            // Messages use up a number as well, so the values of the scalar fields are distinct
            // but not consecutive.
            ++serial;
            if (field->message_type() != nullptr) {
                populate(field->is_repeated() ? *access.AddMessage(&message, field)
                                              : *access.MutableMessage(&message, field),
                         listLength, serial);
                continue;
            }
            // A bool takes only 0 or 1 and an enum only numbers it knows, so both get 1 in place
            // of the serial.
            const bool isSmall =
                field->type() == pb::FieldDescriptor::TYPE_BOOL || field->enum_type() != nullptr;
            // On a repeated field the parser appends, so each pass adds an element. String and
            // bytes fields would fail here, since the text format wants quotes around them.
            ASSERT_TRUE(pb::TextFormat::ParseFieldValueFromString(std::to_string(isSmall ? 1 : serial), field,
                                                                  &message));
        }
    }
}

// Nanopb skips fields it doesn't know, so one missing from the record would be gone from the bytes
// that come back.
template <class Message, class Record>
void expectBothFormsAgree() {
    Message message;
    SCOPED_TRACE(message.GetTypeName());
    // An empty message must stay empty: the record may not write out defaults.
    EXPECT_EQ(throughRecord<Record>(""), "");
    int serial = 0;
    // Four elements are as many as band_limits can hold; a longer list would be refused there.
    populate(message, 4, serial);
    const std::string bytes = message.SerializeAsString();
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(throughRecord<Record>(bytes), bytes);
}

std::string repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// A full list has to come back unchanged, and one element more must fail the trip as a whole
// instead of being cut off. The class itself has no such limit, so it can produce the oversized
// bytes.
template <class Message, class Record>
void expectCapacity(const std::string& element, int capacity) {
    SCOPED_TRACE(element);
    const std::string full = encodeText<Message>(repeated(element, capacity));
    EXPECT_EQ(throughRecord<Record>(full), full);
    EXPECT_EQ(throughRecord<Record>(encodeText<Message>(repeated(element, capacity + 1))), std::nullopt);
}

TEST(WireFormat, RecordsAndClassesAgreeOnEveryField) {
    expectBothFormsAgree<zdsp::safelimiter::state, zdsp_safelimiter_state>();
    expectBothFormsAgree<zdsp::agc::state, zdsp_agc_state>();
    expectBothFormsAgree<zdsp::bv3::state, zdsp_bv3_state>();
    expectBothFormsAgree<zdsp::brontaeq::state, zdsp_brontaeq_state>();
    expectBothFormsAgree<zdsp::virtualbass3::state, zdsp_virtualbass3_state>();
    expectBothFormsAgree<zdsp::virtualbass3::static_params, zdsp_virtualbass3_static_params>();
    expectBothFormsAgree<tivel::ParameterMapping, tivel_ParameterMapping>();
}

TEST(WireFormat, RecordsHoldTheirListsUpToTheCapacity) {
    // The space at the end of each text keeps the repeated copies apart.
    expectCapacity<zdsp::brontaeq::state, zdsp_brontaeq_state>("peq_filter { index: 1 } ", 10);
    expectCapacity<zdsp::bvfd::parameters, zdsp_bvfd_parameters>("multi_band_compander {} ", 5);
    expectCapacity<zdsp::bvfd::parameters, zdsp_bvfd_parameters>("band_limits: 100 ", 4);
    expectCapacity<tivel::ParameterMapping, tivel_ParameterMapping>("proxy_to_module {} ", 10);
}

TEST(WireFormat, MatchesBytesWorkedOutByHand) {
    // 0x0D is field 1 with wire type 5, four bytes, and 7.5 is 0x40F00000 in little-endian order.
    // Two such fields make up the 10 bytes that the state may take.
    EXPECT_EQ(encodeText<zdsp::safelimiter::state>("max_attenuation_dB: 7.5 threshold_dB: -12.5"),
              "\x0D\x00\x00\xF0\x40\x15\x00\x00\x48\xC1"s);
    EXPECT_EQ(encodeText<zdsp::agc::state>("enabled: true"), "\x50\x01");
    // The submessage is empty but present, so it is written as a tag and a length of zero. The s
    // suffix keeps that zero byte, which would otherwise end the string.
    EXPECT_EQ(encodeText<zdsp::virtualbass::parameters>("harmonics_enable: true nld_2 {}"),
              "\x20\x01\x32\x00"s);
    // Field numbers above 15 need longer tags: C2 3E is 8002, which is field 1000 with wire type
    // 2, and 82 7D is 16002, field 2000.
    EXPECT_EQ(encodeText<zdsp::brontaeq::state>("peq_filter { index: 3 filter { type: gain order: 2 } } "
                                                "static_parameters { num_filters: 4 } version {}"),
              "\x0A\x08\x08\x03\x12\x04\x08\x07\x28\x02\xC2\x3E\x02\x08\x04\x82\x7D\x00"s);
    // The letter x is no hex digit, so it ends the escape before it. The floats are packed: a
    // length of 4, then 1.0.
    EXPECT_EQ(encodeText<zdsp::mimo_filter::preset_m>(
                  "preset_name: 'x' num_out: 1 num_in: 2 "
                  "mimo_filter { samplerate: 3 filter_latency: 4 filter_mat { filter: 1 } }"),
              "\x0A\x01x\x10\x01\x18\x02\x22\x0C\x08\x03\x10\x04\x1A\x06\x0A\x04\x00\x00\x80\x3F"s);
}

} // namespace

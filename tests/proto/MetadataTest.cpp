/*
 * Walks the protobuf descriptors of the module schemas and compares their custom options with
 * fixed numbers. A few root messages lead to their files, the files to everything they import, and
 * those to their fields, whose metadata is then counted. Further tests pin the size of some file
 * descriptors and the identity that state and parameter messages declare. A deliberate schema
 * change therefore needs new numbers here.
 */
#include "protos/tivel.pb.h"
#include "zdsp_agc.pb.h"
#include "zdsp_brontaeq.pb.h"
#include "zdsp_bv3.pb.h"
#include "zdsp_meta.pb.h"
#include "zdsp_mimo_filter.pb.h"
#include "zdsp_safelimiter.pb.h"
#include "zdsp_virtualbass3.pb.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

namespace pb = google::protobuf;
namespace meta = zdsp::meta;

// Goes through the imports depth first. The set doubles as the list of visited files, so a file
// imported along two paths is entered once. Protobuf's own files are turned away before they are
// inserted and do not count.
void collectWithImports(const pb::FileDescriptor* file, std::set<const pb::FileDescriptor*>& files) {
    if (file->package() == "google.protobuf" || !files.insert(file).second)
        return;
    for (int i = 0; i < file->dependency_count(); ++i)
        collectWithImports(file->dependency(i), files);
}

// The set is ordered by pointer, so the order of files can differ between runs; the tests rely on
// counts alone.
std::set<const pb::FileDescriptor*> registeredFiles() {
    std::set<const pb::FileDescriptor*> files;
    for (const pb::Descriptor* root :
         {tivel::MapperConf::descriptor(), zdsp::mimo_filter::preset_m::descriptor(),
          zdsp::safelimiter::state::descriptor(), zdsp::agc::state::descriptor(),
          zdsp::bv3::state::descriptor(), zdsp::brontaeq::state::descriptor(),
          zdsp::virtualbass3::state::descriptor()})
        collectWithImports(root->file(), files);
    return files;
}

// Takes the fields of top-level messages; those of messages nested inside others are not visited.
std::vector<const pb::FieldDescriptor*> registeredFields() {
    std::vector<const pb::FieldDescriptor*> fields;
    for (const auto* file : registeredFiles())
        for (int m = 0; m < file->message_type_count(); ++m)
            for (int f = 0; f < file->message_type(m)->field_count(); ++f)
                fields.push_back(file->message_type(m)->field(f));
    return fields;
}

TEST(SchemaMetadata, EveryDescribedParameterHasItsKind) {
    std::map<meta::Type::TypeCase, int> kinds;
    int named = 0;
    for (const auto* field : registeredFields()) {
        // An option that is not set reads as its default instance, so a field without a type is
        // counted under TYPE_NOT_SET.
        ++kinds[field->options().GetExtension(meta::type).type_case()];
        named += field->options().GetExtension(meta::info).name().empty() ? 0 : 1;
    }
    EXPECT_EQ(registeredFiles().size(), 16U);
    EXPECT_EQ(named, 88);
    // The whole map is compared, so a kind not listed fails too. The counts add up to 154 fields,
    // 90 of them with a type; as 88 are named, at least two typed fields have no name.
    EXPECT_EQ(kinds, (decltype(kinds){{meta::Type::kPlin, 53},
                                      {meta::Type::kPbool, 15},
                                      {meta::Type::kPsub, 15},
                                      {meta::Type::kPint, 4},
                                      {meta::Type::kPindex, 2},
                                      {meta::Type::kPenum, 1},
                                      {meta::Type::TYPE_NOT_SET, 64}}));
}

// Tuning tools read these descriptors; a stray import or option would show in the size.
TEST(SchemaMetadata, DescriptorsKeepTheirPublishedSize) {
    // Measures the whole file that declares the message, imports by name only, and not the message
    // alone.
    const auto sizeOf = [](const pb::Descriptor* message) {
        pb::FileDescriptorProto file;
        message->file()->CopyTo(&file);
        return file.ByteSizeLong();
    };
    EXPECT_EQ(sizeOf(zdsp::safelimiter::state::descriptor()), 289U);
    EXPECT_EQ(sizeOf(zdsp::agc::state::descriptor()), 348U);
    EXPECT_EQ(sizeOf(zdsp::core_agc::state::descriptor()), 619U);
}

TEST(SchemaMetadata, StatesNameTheirModuleAndBlobs) {
    const auto identity = [](const pb::Descriptor* state) {
        const meta::ModuleInfo& info = state->options().GetExtension(meta::module_info);
        // The short name has to match the package: "agc" belongs to "zdsp.agc". EXPECT is needed
        // here, since ASSERT can't be used in a function that returns a value.
        EXPECT_EQ("zdsp." + info.short_name(), state->file()->package());
        return std::vector<int>{info.id(), info.state_index(), info.enable_index()};
    };
    // The order is id, state index, enable index. An index that is not declared reads as 0.
    EXPECT_EQ(identity(zdsp::safelimiter::state::descriptor()), (std::vector{65547, 941, 940}));
    EXPECT_EQ(identity(zdsp::agc::state::descriptor()), (std::vector{65553, 1301, 0}));
    EXPECT_EQ(identity(zdsp::bv3::state::descriptor()), (std::vector{65545, 921, 920}));
    EXPECT_EQ(identity(zdsp::brontaeq::state::descriptor()), (std::vector{65544, 911, 910}));
    EXPECT_EQ(identity(zdsp::virtualbass3::state::descriptor()), (std::vector{65549, 951, 950}));
    EXPECT_EQ(identity(zdsp::iir_filter::parameters::descriptor()), (std::vector{106496, 0, 0}));
    EXPECT_EQ(identity(zdsp::nld::parameters::descriptor()), (std::vector{106497, 0, 0}));
    EXPECT_EQ(identity(zdsp::virtualbass::parameters::descriptor()), (std::vector{106498, 0, 0}));
}

} // namespace

// The five component classes, registered in this order as the library loads and removed in the reverse order
// as it unloads. The manager's factory makes the one manager at the first request and keeps it.
#include "converter.h"
#include "format.h"
#include "jcom/class_factory_base.h"
#include "location.h"
#include "manager.h"
#include "sample.h"

namespace AudioData {

namespace {

template <class Implementation>
using PerCallRegistrar = Com::ClassRegistrar<Com::NonAggregatableClassFactory<Implementation>>;

const PerCallRegistrar<AudioDataLocationImpl> locationRegistrar(kLocationClassId);
const PerCallRegistrar<FormatImpl> formatRegistrar(kFormatClassId);
const PerCallRegistrar<SampleImpl> sampleRegistrar(kSampleClassId);
const PerCallRegistrar<ConverterImpl> converterRegistrar(kConverterClassId);
const Com::ClassRegistrar<Com::SingletonClassFactory<ManagerImpl>> managerRegistrar(kManagerClassId);

}  // namespace

}  // namespace AudioData

/*
 * Keeps one process-wide resolver pointer, null until install sets it; replacing a resolver does
 * not delete it.
 */
#include "jkstore/reference_resolver.h"

namespace {

JtReferenceResolver* theResolver = nullptr;

}  // namespace

JtReferenceResolver::~JtReferenceResolver() {}

JtReferenceResolver* JtReferenceResolver::installed() { return theResolver; }

void JtReferenceResolver::install(JtReferenceResolver* resolver) { theResolver = resolver; }

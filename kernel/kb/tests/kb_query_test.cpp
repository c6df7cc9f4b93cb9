// Knowledge-base queries: values in the subject's tree order, removal of the current entry while walking,
// the existence test, and queries over the whole knowledge base that stop after a complete subject.
#include "jkkb/kb_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_scope.h"
#include "jkkb/kb_value.h"
#include "kb_scope_test_support.h"

namespace {

using KBScopeTest::labelOf;
using KBScopeTest::labels;

typedef std::vector<std::string> Labels;
typedef std::pair<OID, OID> Entry;

// The query is taken by value, so the caller's own position does not move. A query that starts
// invalid gives an empty list. For a query by subject, key() is the relation and currentOID() the
// value stored under it.
std::vector<Entry> entries(JtKBQuery query) {
  std::vector<Entry> found;
  for (; query.valid(); query.next()) found.emplace_back(query.key().oid(), query.currentOID());
  return found;
}

// Compares relation OIDs first and value OIDs second. This is the order in which a walk over one
// subject is expected to meet its entries: grouped by relation, ascending within each group.
bool entryBefore(const Entry& a, const Entry& b) {
  if (a.first != b.first) return a.first < b.first;
  return a.second < b.second;
}

}  // namespace

class KBQueryTest : public KBScopeTest::VolumeFixture {
 protected:
  void SetUp() override {
    scope_ = createScope(attach("kb.j"));
    ASSERT_TRUE(scope_.valid());
  }

  // A null relation asks for the subject's entries under every relation, where a valid one narrows
  // the walk to that relation's values.
  JtKBQuery query(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation) {
    return JtKBQuery(scope_->self(), subject, relation);
  }

  // Being a member of the derived fixture, it is destroyed before the VolumeFixture destructor
  // runs.
  JtProtector<JtKBScope> scope_;
};

TEST_F(KBQueryTest, AQueryWithoutRelationGivesEveryEntryInTreeOrder) {
  JtOIDRef<JtConcept> door = concept(*scope_, "door");
  std::vector<Entry> added;
  for (const char* relation : {"opens", "has", "leads"}) {
    JtOIDRef<JtConcept> r = concept(*scope_, relation);
    for (int i = 0; i < 4; ++i) {
      JtOIDRef<JtConcept> value = concept(*scope_, (std::string(relation) + std::to_string(i)).c_str());
      // Without the inverse, door's tree alone receives entries here: 3 relations with 4 values
      // each, so 12 in the end.
      ASSERT_TRUE(scope_->addConnection(door, r, JtKBValue(value), false));
      added.emplace_back(r.oid(), value.oid());
    }
  }
  // Neither the order of insertion nor the labels say where an entry stands in the tree, so the
  // expected list is sorted by OID before it is compared.
  std::sort(added.begin(), added.end(), entryBefore);
  EXPECT_EQ(entries(query(door, JtOIDRef<JtConcept>())), added);

  JtOIDRef<JtConcept> has;
  scope_->findConcept("has", has);
  EXPECT_EQ(labels(query(door, has)).size(), 4u);
  for (const std::string& label : labels(query(door, has))) EXPECT_EQ(label.substr(0, 3), "has");
}

// An invalid query is the normal answer for something the scope does not know. The concept
// "stranger" belongs to another volume, and this scope has no concept of that label to stand in
// for it.
TEST_F(KBQueryTest, UnknownSubjectsAndRelationsGiveInvalidQueries) {
  JtOIDRef<JtConcept> door = concept(*scope_, "door");
  JtOIDRef<JtConcept> opens = concept(*scope_, "opens");
  ASSERT_TRUE(scope_->addConnection(door, opens, JtKBValue(concept(*scope_, "room")), false));
  JtKBScopeLoader other;
  ASSERT_TRUE(other.create(attach("other.j")));
  JtProtector<JtKBScope> otherScope(other.kbRef().demand());
  JtOIDRef<JtConcept> stranger = concept(*otherScope, "stranger");

  EXPECT_FALSE(query(stranger, JtOIDRef<JtConcept>()).valid());
  JtKBQuery unknownRelation = query(door, stranger);
  EXPECT_FALSE(unknownRelation.valid());
  // Resetting restarts the walk, but cannot make a query valid that found nothing when it was
  // built.
  unknownRelation.reset();
  EXPECT_FALSE(unknownRelation.valid());
  // The connection was added without its inverse, so "opens" is in use as a relation and yet has
  // no entries as a subject.
  EXPECT_FALSE(query(opens, JtOIDRef<JtConcept>()).valid());
  EXPECT_FALSE(JtKBQuery().valid());
  EXPECT_FALSE(JtKBQuery::null().valid());
  EXPECT_FALSE(JtKBQuery::null().current().valid());
  EXPECT_FALSE(JtKBQuery::null().key().valid());

  JtKBQuery valid = query(door, opens);
  JtKBQuery copy = valid;
  EXPECT_TRUE(copy.valid());
  // Two queries at the same entry still compare unequal; a query equals itself. Equality therefore
  // cannot be used to compare positions.
  EXPECT_FALSE(copy == valid);
  EXPECT_TRUE(valid == valid);
}

TEST_F(KBQueryTest, RemovingTheCurrentEntryThenNextContinuesWithTheFollowingOne) {
  JtOIDRef<JtConcept> door = concept(*scope_, "door");
  JtOIDRef<JtConcept> opens = concept(*scope_, "opens");
  for (int i = 0; i < 6; ++i) {
    const std::string label = "room" + std::to_string(i);
    // The inverse is stored too, so that the end of the test can see whether remove() takes it out
    // as well.
    ASSERT_TRUE(scope_->addConnection(door, opens, JtKBValue(concept(*scope_, label.c_str())), true));
  }
  // The expected sequence is read from the scope before anything is removed, since the tree order
  // follows the OIDs and not the numbers in the labels.
  const Labels all = labels(query(door, opens));
  ASSERT_EQ(all.size(), 6u);

  // Remove every second value while walking.
  Labels seen;
  Labels kept;
  bool removeThis = true;
  for (JtKBQuery walk = query(door, opens); walk.valid(); walk.next()) {
    seen.push_back(labelOf(walk.current()));
    if (removeThis) {
      EXPECT_TRUE(walk.remove());
      // The query stays valid after a removal, even of its current entry, so the loop may call
      // next() as usual. Had next() skipped an entry or repeated one, the list of seen labels
      // would differ from the first reading.
      EXPECT_TRUE(walk.valid());
    } else {
      kept.push_back(seen.back());
    }
    removeThis = !removeThis;
  }
  EXPECT_EQ(seen, all);
  EXPECT_EQ(labels(query(door, opens)), kept);
  // The inverse entries of the removed values went with them.
  for (size_t i = 0; i < all.size(); ++i) {
    JtOIDRef<JtConcept> room;
    scope_->findConcept(all[i].c_str(), room);
    // The index is the position in tree order, not the room number. Positions 0, 2 and 4 were
    // removed and must have no inverse; 1, 3 and 5 still have one.
    EXPECT_EQ(labels(query(opens, room)).size(), i % 2 == 0 ? 0u : 1u) << all[i];
  }
  EXPECT_FALSE(JtKBQuery().remove());
}

TEST_F(KBQueryTest, FindTellsKnownSubjectsConnectionsAndCompleteness) {
  JtOIDRef<JtConcept> door = concept(*scope_, "door");
  JtOIDRef<JtConcept> opens = concept(*scope_, "opens");
  JtOIDRef<JtConcept> room = concept(*scope_, "room");
  JtOIDRef<JtConcept> hall = concept(*scope_, "hall");
  ASSERT_TRUE(scope_->addConnection(door, opens, JtKBValue(room), false));
  // "hall" is complete without having a single entry, which separates "nothing found, but the
  // answer is final" from "nothing found".
  JtProtector<JtConcept>(hall.demand())->complete(true);

  struct Case {
    const char* name;
    JtOIDRef<JtConcept> subject;
    JtOIDRef<JtConcept> relation;
    JtKBValue value;
    bool found;
    bool complete;
  };
  const Case cases[] = {
      {"known subject", door, JtOIDRef<JtConcept>(), JtKBValue(), true, false},
      {"connection", door, opens, JtKBValue(room), true, false},
      {"any value", door, opens, JtKBValue(), true, false},
      {"other value", door, opens, JtKBValue(hall), false, false},
      {"no values", room, opens, JtKBValue(), false, false},
      {"complete", hall, opens, JtKBValue(), false, true},
      {"null subject", JtOIDRef<JtConcept>(), opens, JtKBValue(), false, false},
  };
  for (const Case& c : cases) {
    // The flag starts as the opposite of the expected result, so a find() that leaves it unwritten
    // fails the case.
    bool complete = !c.complete;
    EXPECT_EQ(JtKBQuery::find(&*scope_, c.subject, c.relation, c.value, complete), c.found) << c.name;
    EXPECT_EQ(complete, c.complete) << c.name;
  }
}

TEST_F(KBQueryTest, AKnowledgeBaseQueryStopsAfterTheScopeWhereTheSubjectIsComplete) {
  JtKB& kb = JtKB::theKB();
  JtVolume* second = attach("second.j");
  JtProtector<JtKBScope> secondScope = createScope(second);
  // The order of adding matters: the first volume is asked before the second, which gives "room"
  // before "yard" below.
  ASSERT_EQ(kb.addScope(scope_->vol()), 0u);
  ASSERT_EQ(kb.addScope(second), 0u);
  JtOIDRef<JtConcept> door = concept(*scope_, "door");
  JtOIDRef<JtConcept> opens = concept(*scope_, "opens");
  ASSERT_TRUE(scope_->addConnection(door, opens, JtKBValue(concept(*scope_, "room")), false));
  // The second volume gets its own concepts with the same labels. The query is given the first
  // volume's concepts and still reaches these.
  JtOIDRef<JtConcept> secondDoor = concept(*secondScope, "door");
  ASSERT_TRUE(secondScope->addConnection(secondDoor, concept(*secondScope, "opens"),
                                         JtKBValue(concept(*secondScope, "yard")), false));

  EXPECT_EQ(labels(JtKBQuery(kb, door, opens)), Labels({"room", "yard"}));
  // Once the subject is complete in the first scope, the walk ends after that scope's values and
  // "yard" is no longer reached.
  JtProtector<JtConcept>(door.demand())->complete(true);
  EXPECT_EQ(labels(JtKBQuery(kb, door, opens)), Labels({"room"}));
  // A complete subject can still lose connections. With its last value gone the query finds
  // nothing, but completeness still keeps it from going on to "yard" in the second scope.
  ASSERT_TRUE(scope_->removeConnection(door, opens, OID::nullOID()));
  JtKBQuery none(kb, door, opens);
  EXPECT_FALSE(none.valid());
  EXPECT_TRUE(none.subjectComplete());

  // Out of the knowledge base before the fixture detaches the volumes; volumes that take no new objects
  // are not picked as the next write scope.
  JtVolume* first = scope_->vol();
  first->accessFlags(0);
  second->accessFlags(0);
  EXPECT_EQ(kb.removeScope(first), 0u);
  EXPECT_EQ(kb.removeScope(second), 0u);
  EXPECT_EQ(kb.scopeCount(), 1u);
}

// One view of a document: reads and writes it through its provider, the widget that shows it, and knows
// whether it is the active view and whether what it shows is out of date.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/doc_item.h"
#include "jemanager/doc_provider.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API DocView : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  explicit DocView(DocProvider* provider);
  DocView(DocProvider* provider, DocItem* item, const QString& desc);
  // Tells the document when this is its active view.
  ~DocView() override;

  void setDocItem(DocItem* item);
  Utils::Ref<DocItem> docItem() const { return item_; }
  QString desc() const { return desc_; }
  void setDesc(const char* desc);
  // -1 until it has shown something.
  int generation() const { return generation_; }
  void setGeneration(int generation) { generation_ = generation; }
  QObject* qObject() { return this; }

  void read(Net::ReadStream* stream);
  bool write(Net::WriteStream* stream);
  bool canWrite();

  bool isActive() const;
  bool isChanged() const;
  bool isOutOfDate() const;

 public slots:
  virtual void markChanged();
  virtual void requestSetActive();
  virtual void onExternalChange();

 private:
  DocProvider* provider_;
  int generation_ = -1;
  QString desc_;
  Utils::Ref<DocItem> item_;
};

}  // namespace JEditor

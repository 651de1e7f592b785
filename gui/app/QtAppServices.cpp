/*
 * Builds prompter_ before help_, which is given a reference to it; the member order ensures this.
 */
#include "gui/app/QtAppServices.h"

#include "gui/common/QtPrompter.h"

namespace qrn::gui {

QtAppServices::QtAppServices(const QString& programFolder)
    : prompter_(std::make_unique<QtPrompter>()), help_(programFolder, *prompter_) {}

}  // namespace qrn::gui

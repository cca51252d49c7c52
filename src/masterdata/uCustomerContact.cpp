/*
 * Hides the inherited import button after the base set-up, when the base has created it.
 */
#include "masterdata/uCustomerContact.h"

#include <QPushButton>

namespace masterdata {

void TfrmCustomerContact::InitForm()
{
    TfrmBaseData::InitForm();
    if (btnImport)
        btnImport->hide();
}

} // namespace masterdata

/*
 * Enters the query forms under fixed text names, each the same as its class name, in one call that
 * has to run before anything asks for a form by such a name.
 */
#include "query/query_forms.h"

#include "foundation/class_registry.h"
#include "query/calcul.h"
#include "query/file_val.h"
#include "query/groups.h"
#include "query/kifgen.h"
#include "query/lista_out.h"
#include "query/output.h"
#include "query/printwhen.h"
#include "query/properties.h"
#include "query/report_out.h"
#include "query/riport_gen.h"
#include "query/szur_form.h"

namespace tav {

void registerQueryForms()
{
    registerOutputDialog();
    registerFormClass<properties>(QStringLiteral("properties"));
    registerFormClass<printwhen>(QStringLiteral("printwhen"));
    registerFormClass<calcul>(QStringLiteral("calcul"));
    registerFormClass<groups>(QStringLiteral("groups"));
    registerFormClass<lista_out>(QStringLiteral("lista_out"));
    registerFormClass<report_out>(QStringLiteral("report_out"));
    // These go through functions of their own instead of the template; the generator is entered as
    // a special program, not as a form.
    registerRiportGen();
    registerFileChooser();
    registerFormClass<szur_form>(QStringLiteral("szur_form"));
    registerFormClass<kifgen>(QStringLiteral("kifgen"));
}

}  // namespace tav

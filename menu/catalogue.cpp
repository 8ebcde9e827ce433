/*
 * Holds the fixed content of a menu in three constant tables, pages, sections and links, and gives
 * it out as spans and Qt strings. A link refers to its page and section by their position in the
 * other two tables, or takes a numbered slot in the header or the footer instead. Static asserts
 * check these references while compiling, so the accessors check nothing at run time. The string
 * functions take a row of links() or the result of findLink(), which has to be tested for null
 * first.
 */
#include "menu/catalogue.h"

#include <algorithm>
#include <iterator>

namespace catalogue {
namespace {

// clang-format off
constexpr Page pageTable[] = {
    {"pgDemo", "Demostraciones", "pnl_Demo", "Demostraciones", Holder::Page, nullptr, true},
    {"pgBasico7", "Curso Zafrel  básico", "pnl_Basico", "Curso Zafrel básico", Holder::Page, nullptr, true},
    {"pgCompleto", "Curso Zafrel  completo", "pnl_Completo", "Curso Zafrel completo", Holder::Sections,
         "sb_Completo", false},
    {"pgInventario", "Curso Inventario de Repuestos", "pnl_Inventario", "Curso Inventario de Repuestos",
         Holder::ScrollBox, "sb_Inventario", true},
    {"pgHerramientas", "Curso Control de Herramientas", "pnl_Herramientas", "Curso Control de Herramientas",
         Holder::Page, nullptr, true},
    {"pgSolicitudes", "Curso Solicitudes vía Internet/Intranet", "pnl_Solicitudes",
         "Curso Solicitudes vía Internet/Intranet", Holder::Page, nullptr, true},
};
// clang-format on

// clang-format off
constexpr Section sectionTable[] = {
    {"expnl_Ini", "Inicio", 140, 154},
    {"expnl_Cat", "Catálogos", 178, 178},
    {"expnl_Lect", "Control de lecturas", 130, 130},
    {"expnl_Rut", "Mantenimiento rutinario", 154, 154},
    {"expnl_Cal", "Calendarios", 62, 62},
    {"expnl_NoRut", "Mantenimiento no rutinario", 106, 106},
    {"expnl_Med", "Mantenimiento predictivo", 130, 130},
    {"expnl_Recursos", "Recursos", 202, 202},
    {"expnl_OTs", "Ordenes de trabajo, vales y consumos", 154, 154},
    {"expnl_Analisis", "Análisis de información", 178, 178},
    {"expnl_Variios", "Garantías, documentos y ligas", 82, 82},
};
// clang-format on

// name, kind, page, section, caption, file, width, height, hint, slot
// clang-format off
constexpr Link linkTable[] = {
    {"lb_Intro_Curso", Kind::Video, HeaderPlace, -1, "Introducción al curso en videos", "Introduccion al curso en videos.swf", 774, 608, nullptr, 0},
    {"lb_Intro_Basico7", Kind::Video, HeaderPlace, -1, "Introducción al curso Zafrel básico en 7 lecciones", "menu videos curso basico.swf", 774, 608, nullptr, 1},
    {"lb_Demo1", Kind::Video, 0, -1, "Demo 1: Breve explicación del Zafrel", "Demo Zafrel_Breve explicacion.swf", 773, 588, "Este video de demostración presenta un resumen acerca de los alcances del Zafrel. \r\nEn un recorrido rápido usted conocerá en forma general los módulos principales del programa, que es el Zafrel y en que forma lo puede implementar en su empresa."},
    {"lb_Demo2", Kind::Video, 0, -1, "Demo 2: Catálogo de equipos y localizaciones", "Demo Zafrel_Catalogo equipos.swf", 774, 608, "El video muestra todo lo referente a la formación del catálogo de equipos.\r\nVerá en este video que el Zafrel permite documentar en su base de datos toda la información referente a cada uno de los equipos, como por ejemplo, planos, diagramas, fichas técnicas, localización, manuales, etc..\r\n¡Observe lo intuitivo y fácil de operar que es el Zafrel!"},
    {"lb_Demo3", Kind::Video, 0, -1, "Demo 3: Programación del mantenimiento", "Demo Zafrel_Programacion del Mantenimiento.swf", 774, 608, "Este video muestra las bases para la programación del mantenimiento rutinario, desde la formación de planes o rutinas de mantenimiento, hasta la generación automática de los calendarios de mantenimiento.\r\nConozca la lógica de funcionamiento tan especial que hay detrás del Zafrel, misma que lo ha convertido en uno de los programas de mayor aceptación para la gestión del mantenimiento en el mundo."},
    {"lb_Demo4", Kind::Video, 0, -1, "Demo 4: Recursos", "Demo Zafrel_Recursos.swf", 774, 608, "Una parte fundamental en la administración del mantenimiento, es el control de los repuestos, consumibles, mano de obra, servicios externos y herramientas requeridos para la ejecución oportuna de los trabajos de mantenimiento.\r\nEn este video se muestra como desde el Zafrel se puede tener control sobre estos recursos.\r\nPresentamos un cálculo del flujo de recursos y mostramos como desde el Zafrel podemos conectarnos e interactuar con los programas de Inventario de Repuestos y Control de Herramientas."},
    {"lb_Demo5", Kind::Video, 0, -1, "Demo 5: Ordenes de Trabajo", "Demo Zafrel_OTs.swf", 774, 608, "En este video se muestra a través de un ejemplo práctico, el proceso de generación, impresión, actualización y cierre de las órdenes de trabajo.\r\nVeremos que con el Zafrel se tiene un control total sobre las órdenes de trabajo.\r\nVeremos como se generan en forma automática los historiales de mantenimiento al momento de actualizar trabajos realizados y la distribución de las cargas de trabajo entre el personal de mantenimiento."},
    {"lb_Demo6", Kind::Video, 0, -1, "Demo 6: Análisis de información", "Demo Zafrel_Analisis de informacion.swf", 774, 608, "En este video se muestran una serie de gráficas que nos permiten analizar toda la información que va quedando documentada en el sistema.\r\nLas gráficas y reportes que usted verá en este video constituyen una magnífica herramienta para la toma de decisiones relacionadas con la gestión de mantenimiento en su empresa, como por ejemplo, análisis de fallas y causas raíz, análisis de costos, índices de mantenimiento, historiales, etc."},
    {"lb_Demo7", Kind::Video, 0, -1, "Demo 7: Programa Inventario de Repuestos", "Demo inventario.swf", 774, 608, "Este video presenta un recorrido completo por el programa Inventario de Repuestos, mostrando los datos que se editan en la formación del catálogo de repuestos, movimientos de entradas y salidas, consultas de existencias, consultas de costos, kardex, cálculo del abastecimiento, compras, historiales y mucho más."},
    {"lb_Demo8", Kind::Video, 0, -1, "Demo 8: Programa Control de Herramientas", "Demo Control de Herramientas.swf", 774, 608, "A través de un ejemplo el video muestra el funcionamiento y los alcances de este práctico programa que le permite mantener un control total sobre los resguardos y devoluciones de las herramientas entregadas a los trabajadores.\r\nCon el programa, usted podrá consultar en cualquier momento donde está o quien tiene en resguardo una herramienta determinada, así como obtener un listado actualizado de todas las herramientas que tiene en resguardo un empleado."},
    {"lb_Basico_L1", Kind::Video, 1, -1, "Lección 1: Catálogo de equipos (primera parte)", "Catalogo de equipos (Primera parte).swf", 773, 588, nullptr},
    {"lb_Basico_L2", Kind::Video, 1, -1, "Lección 2: Catálogo de localizaciones", "Catalogo de localizaciones.swf", 773, 588, nullptr},
    {"lb_Basico_L3", Kind::Video, 1, -1, "Lección 3: Catálogo de planes de mantenimiento rutinario", "Planes de mantto rutinario.swf", 773, 588, nullptr},
    {"lb_Basico_L4", Kind::Video, 1, -1, "Lección 4: Asociación de equipos con planes", "ASOCIAR PLANES_EQUIPOS.swf", 773, 588, nullptr},
    {"lb_Basico_L5", Kind::Video, 1, -1, "Lección 5: Ciclo de OTs de mantenimiento rutinario", "Ciclo de mantenimiento rutinario.swf", 773, 588, nullptr},
    {"lb_Basico_L6", Kind::Video, 1, -1, "Lección 6: Registro de trabajos no rutinarios", "L6 Registro de trabajos.swf", 774, 588, nullptr},
    {"lb_Basico_L7", Kind::Video, 1, -1, "Lección 7: Proceso de OTs de mantenimiento no rutinario", "Proceso OTs no rutinario.swf", 774, 588, nullptr},
    {"lb_Completo_Ini_AccesoZafrel", Kind::Video, 2, 0, "Acceso al sistema", "Acceso Zafrel9.swf", 774, 608, nullptr},
    {"lb_Completo_Ini_CreacionBD", Kind::Video, 2, 0, "Selección y creación de una base de datos", "Seleccion y creacion de bases de datos.swf", 774, 608, nullptr},
    {"lb_Completo_Ini_ImportaZafrel8", Kind::Video, 2, 0, "Importar datos de Zafrel versión 8", "Importar datos de Zafrel vers8.swf", 774, 608, nullptr},
    {"lb_Completo_Ini_Usuarios", Kind::Video, 2, 0, "Usuarios y permisos", "Usuarios y permisos.swf", 774, 608, nullptr},
    {"lb_Completo_Ini_FuncGral", Kind::Video, 2, 0, "Funciones de operación general", "Funciones de operacion.swf", 774, 608, nullptr},
    {"lb_Completo_Cat_Equipos1", Kind::Video, 2, 1, "Catálogo de equipos (primera parte) [Lección 1]", "Catalogo de equipos (Primera parte).swf", 773, 588, nullptr},
    {"lb_Completo_Cat_Localizaciones", Kind::Video, 2, 1, "Catálogo de localizaciones [Lección 2]", "Catalogo de localizaciones.swf", 773, 588, nullptr},
    {"lb_Completo_Cat_PlanesManto", Kind::Video, 2, 1, "Catálogo de planes de mantenimiento rutinario [Lección 3]", "Planes de mantto rutinario.swf", 773, 588, nullptr},
    {"lb_Completo_Cat_Auxiliares", Kind::Video, 2, 1, "Catálogos auxiliares", "CATALOGOS AUXILIARES.swf", 773, 588, nullptr},
    {"lb_Completo_Cat_Proveedores", Kind::Video, 2, 1, "Catálogo de proveedores", "Catalogo de proveedores.swf", 774, 588, nullptr},
    {"lb_Completo_Cat_Equipos2", Kind::Video, 2, 1, "Catálogo de equipos (segunda parte)", "Catalogo de equipos (Segunda parte).swf", 773, 588, nullptr},
    {"lb_Completo_Lect_PlanesFechasLect", Kind::Video, 2, 2, "Alta de un plan controlado por lecturas y fechas", "PLANES LECTURAS.swf", 773, 588, nullptr},
    {"lb_Completo_Lect_Registro", Kind::Video, 2, 2, "Registro de lecturas", "REGISTRO DE LECTURAS.swf", 773, 588, nullptr},
    {"lb_Completo_Lect_Base", Kind::Video, 2, 2, "Lectura base y reinicio del contador", "LECTURA BASE Y REINICIO DEL CONTADOR.swf", 773, 588, nullptr},
    {"lb_Completo_Lect_Historial", Kind::Video, 2, 2, "Historial de lecturas y promedio de uso mensual", "HISTORIAL DE LECTURAS Y PROMEDIO DE USO MENSUAL.swf", 773, 588, nullptr},
    {"lb_Completo_Rut_AsociaEquPlan", Kind::Video, 2, 3, "Asociación de equipos con planes [Lección 4]", "ASOCIAR PLANES_EQUIPOS.swf", 773, 588, nullptr},
    {"lb_Completo_Rut_MantosIni", Kind::Video, 2, 3, "Mantenimientos iniciales", "MANTENIMIENTOS INICIALES.swf", 774, 588, nullptr},
    {"lb_Completo_Rut_EquFueraServ", Kind::Video, 2, 3, "Equipos fuera de servicio", "EQUIPOS FUERA DE SERV.swf", 774, 588, nullptr},
    {"lb_Completo_Rut_Historial", Kind::Video, 2, 3, "Historial de mantenimientos rutinarios", "HISTORIAL DE MANTENIMIENTOS RUTINARIOS.swf", 774, 588, nullptr},
    {"lb_Completo_Rut_Librerias", Kind::Video, 2, 3, "Librerías", "LIBRERIAS.swf", 774, 588, nullptr},
    {"lb_Completo_Cal_Genera", Kind::Video, 2, 4, "Generación de calendarios de mantenimiento", "Calendarios.swf", 774, 608, nullptr},
    {"lb_Completo_NoRut_Registro", Kind::Video, 2, 5, "Registro de trabajos no rutinarios [Lección 6]", "L6 Registro de trabajos.swf", 774, 588, nullptr},
    {"lb_Completo_NoRut_Danos", Kind::Video, 2, 5, "Consulta de daños", "CONSULTA DE DANOS.swf", 774, 608, nullptr},
    {"lb_Completo_NoRut_Historial", Kind::Video, 2, 5, "Historial de trabajos y trabajos eliminados", "HISTORIA DE TRABAJOS Y TRABAJOS ELIMINADOS.swf", 774, 608, nullptr},
    {"lb_Completo_Med_Activ", Kind::Video, 2, 6, "Actividades que implican toma de medición", "Actividades que implican toma de medicion .swf", 773, 588, nullptr},
    {"lb_Completo_Med_Registro", Kind::Video, 2, 6, "Registro de mediciones", "REGISTRO DE MEDICIONES.swf", 773, 588, nullptr},
    {"lb_Completo_Med_Alerta", Kind::Video, 2, 6, "Alerta de mediciones", "ALERTA DE MEDICIONES.swf", 773, 588, nullptr},
    {"lb_Completo_Med_Historial", Kind::Video, 2, 6, "Historial de mediciones", "HISTORIAL DE MEDICION.swf", 773, 588, nullptr},
    {"lb_Completo_Rec_Repuestos", Kind::Video, 2, 7, "Inventario de repuestos y consumibles", "INVENTARIO DE REPUESTOS Y CONSUMIBLES.swf", 774, 608, nullptr},
    {"lb_Completo_Rec_MO", Kind::Video, 2, 7, "Alta de mano de obra", "CAT_MANO DE OBRA.swf", 774, 608, nullptr},
    {"lb_Completo_Rec_Servicios", Kind::Video, 2, 7, "Alta de servicios externos", "CATALOGO DE SERVICIOS EXTERNOS.swf", 774, 608, nullptr},
    {"lb_Completo_Rec_Herramientas", Kind::Video, 2, 7, "Herramientas", "CATALOGO_HERRAMIENTAS.swf", 774, 608, nullptr},
    {"lb_Completo_Rec_AsociaAct", Kind::Video, 2, 7, "Asociación de recursos y actividades", "ASOCIACION_RECURSOS_ACTIVIDADES.swf", 774, 608, nullptr},
    {"lb_Completo_Rec_Consulta", Kind::Video, 2, 7, "Consulta de recursos asociados", "CONSULTA DE RECURSOS ASOCIADOS.swf", 774, 608, nullptr},
    {"lb_Completo_Rec_Flujo", Kind::Video, 2, 7, "Flujo de recursos", "FLUJO DE RECURSOS_3.swf", 774, 608, nullptr},
    {"lb_Completo_OTs_Rut", Kind::Video, 2, 8, "Ciclo de OTs de mantenimiento rutinario [Lección 5]", "Ciclo de mantenimiento rutinario.swf", 773, 588, nullptr},
    {"lb_Completo_OTs_NoRut", Kind::Video, 2, 8, "Proceso de OTs de mantenimiento no rutinario [Lección 7]", "Proceso OTs no rutinario.swf", 774, 588, nullptr},
    {"lb_Completo_OTs_Genera", Kind::Video, 2, 8, "Más sobre generación y asignación de OTs", "Mas sobre generacion y distribucion OTs .swf", 774, 608, nullptr},
    {"lb_Completo_OTs_Vales", Kind::Video, 2, 8, "Vales de almacén de repuestos y consumibles", "VALES DE ALMACEN.swf", 774, 608, nullptr},
    {"lb_Completo_OTs_Consumos", Kind::Video, 2, 8, "Consumo de materiales, mano de obra y servicios", "Consumos.swf", 774, 608, nullptr},
    {"lb_Completo_Analisis_Fallas", Kind::Video, 2, 9, "Análisis de fallas y causa raíz", "ANALISIS DE FALLA Y CAUSA RAIZ.swf", 774, 608, nullptr},
    {"lb_Completo_Analisis_Equ", Kind::Video, 2, 9, "Comparativo de equipos", "COMPARATIVO DE EQUIPOS.swf", 774, 608, nullptr},
    {"lb_Completo_Analisis_ProgReal", Kind::Video, 2, 9, "Gráfica programado vs. realizado", "PROGRAMADO VS REALIZADO.swf", 774, 608, nullptr},
    {"lb_Completo_Analisis_GrafCostos", Kind::Video, 2, 9, "Gráfica costos, fallas, paros, etc.", "GRAFICAS COSTOS PAROS FALLAS.swf", 774, 608, nullptr},
    {"lb_Completo_Analisis_HistGraf", Kind::Video, 2, 9, "Historia gráfica", "HISTORIA GRAFICA.swf", 774, 608, nullptr},
    {"lb_Completo_Analisis_Indices", Kind::Video, 2, 9, "Índices de mantenimiento", "INDICES DE MANTENIMIENTO.swf", 774, 608, nullptr},
    {"lb_Completo_Varios_Garantias", Kind::Video, 2, 10, "Garantías", "Garantias.swf", 774, 608, nullptr},
    {"lb_Completo_Varios_Documentos", Kind::Video, 2, 10, "Organizador de documentos y ligas a Internet", "DOCUMENTOS VARIOS Y LIGAS DE INTERES.swf", 774, 608, nullptr},
    {"lb_Inv_MnuPrinc", Kind::Video, 3, -1, "Lección 1: Menú principal", "Menu principal de inventario de repuestos.swf", 774, 608, nullptr},
    {"lb_Inv_Registro", Kind::Video, 3, -1, "Lección 2: Registro de un producto en el catálogo", "Registro de un producto en el catalogo.swf", 774, 608, nullptr},
    {"lb_Inv_FuncGral", Kind::Video, 3, -1, "Lección 3: Funciones de operación general", "Funciones de operacion general Inventario.swf", 774, 608, nullptr},
    {"lb_Inv_Multialmacen", Kind::Video, 3, -1, "Lección 4: Opción Multialmacenes", "Opcion multialmacenes.swf", 774, 608, nullptr},
    {"lb_Inv_MovIni", Kind::Video, 3, -1, "Lección 5: Movimiento inicial", "Movimiento inicial.swf", 774, 608, nullptr},
    {"lb_Inv_Valuacion", Kind::Video, 3, -1, "Lección 6: Valuación del inventario", "Valuacion del inventario.swf", 774, 608, nullptr},
    {"lb_Inv_MovSalida", Kind::Video, 3, -1, "Lección 7: Movimiento de salida del almacén", "Movimiento de salida de almacen.swf", 774, 608, nullptr},
    {"lb_Inv_Proveedores", Kind::Video, 3, -1, "Lección 8: Registro de proveedores", "Registro de proveedores.swf", 774, 608, nullptr},
    {"lb_Inv_OCManual", Kind::Video, 3, -1, "Lección 9: Orden de compra manual", "Orden de compra manual.swf", 774, 608, nullptr},
    {"lb_Inv_MovEntrada", Kind::Video, 3, -1, "Lección 10: Movimiento de entrada al almacén", "Movimiento de entrada al almacen.swf", 774, 608, nullptr},
    {"lb_Inv_StatusOC", Kind::Video, 3, -1, "Lección 11: Estado de la orden de compra", "Estado de la orden de compra.swf", 774, 608, nullptr},
    {"lb_Inv_Kardex", Kind::Video, 3, -1, "Lección 12: Kardex y Cierres", "Kardex y cierres.swf", 774, 608, nullptr},
    {"lb_Inv_Existencias", Kind::Video, 3, -1, "Lección 13: Existencia mínima, óptima y máxima", "Existencia minima optima y maxima.swf", 774, 608, nullptr},
    {"lb_Inv_Abast", Kind::Video, 3, -1, "Lección 14: Cálculo del abastecimiento", "Calculo del abastecimiento.swf", 774, 608, nullptr},
    {"lb_Inv_ProvXProd", Kind::Video, 3, -1, "Lección 15: Proveedores por producto", "Proveedores por producto.swf", 774, 608, nullptr},
    {"lb_Inv_Organiza", Kind::Video, 3, -1, "Lección 16: Organizador de compras", "Organizador de compras.swf", 774, 608, nullptr},
    {"lb_Inv_OCAut", Kind::Video, 3, -1, "Lección 17: Orden de compra automática", "Orden de compra automatica.swf", 774, 608, nullptr},
    {"lb_Inv_CodigoBarras", Kind::Video, 3, -1, "Lección 18: Operación con código de barras", "Operacion con codigo de barras.swf", 774, 608, nullptr},
    {"lb_Inv_Importa", Kind::Video, 3, -1, "Lección 19: Importar datos de otras fuentes", "Importar datos de otras fuentes.swf", 774, 608, nullptr},
    {"lb_Inv_ConexionZafrel", Kind::Video, 3, -1, "Lección 20: Conexión con el programa Zafrel", "Conexion con el programa Zafrel.swf", 774, 608, nullptr},
    {"lb_Inv_LigaExterno", Kind::Video, 3, -1, "Lección 21: Conexión o liga con un inventario externo", "Conexion con un inventario externo.swf", 774, 608, nullptr},
    {"lb_Her_MnuPrinc", Kind::Video, 4, -1, "Lección 1: Menú principal", "Menu Principal Herramientas.swf", 774, 608, nullptr},
    {"lb_Her_Registro", Kind::Video, 4, -1, "Lección 2: Registro de herramientas en el catálogo", "Registro de herramientas.swf", 774, 608, nullptr},
    {"lb_Her_FuncGral", Kind::Video, 4, -1, "Lección 3: Funciones de operación general", "Funciones de operacion general.swf", 774, 608, nullptr},
    {"lb_Her_Movim", Kind::Video, 4, -1, "Lección 4: Movimientos de entradas y salidas", "Movimientos de entrada y salida.swf", 774, 608, nullptr},
    {"lb_Her_Empleados", Kind::Video, 4, -1, "Lección 5: Catálogo de empleados", "Catalogo de empleados.swf", 774, 608, nullptr},
    {"lb_Her_Resguardo", Kind::Video, 4, -1, "Lección 6: Resguardo de herramienta", "Resguardo de herramienta.swf", 774, 608, nullptr},
    {"lb_Her_Devolucion", Kind::Video, 4, -1, "Lección 7: Devolución de herramienta", "Devolucion de Herramienta.swf", 774, 608, nullptr},
    {"lb_Her_Existencias", Kind::Video, 4, -1, "Lección 8: Existencias y valuación del almacén", "Existencias y Valuacion del almacen.swf", 774, 608, nullptr},
    {"lb_Her_NumSerie", Kind::Video, 4, -1, "Lección 9: Consultar números de serie", "Consultar Numeros de Serie.swf", 774, 608, nullptr},
    {"lb_Her_ExistEmp", Kind::Video, 4, -1, "Lección 10: Existencias por empleado", "Existencias por Empleados.swf", 774, 608, nullptr},
    {"lb_Her_Historial", Kind::Video, 4, -1, "Lección 11: Historial de resguardos y devoluciones", "Historial de resguardos y devoluciones.swf", 774, 608, nullptr},
    {"lb_Her_Paquete", Kind::Video, 4, -1, "Lección 12: Paquete de herramientas", "Paquete de Herramientas.swf", 774, 608, nullptr},
    {"lb_Her_ConexionZafrel", Kind::Video, 4, -1, "Lección 13: Conexión con el programa Zafrel", "Liga_Herramientas_Zafrel.swf", 774, 608, nullptr},
    {"lb_Sol_Reportar", Kind::Video, 5, -1, "Reportar solicitudes de trabajo vía Internet", "REPORTE DE FALLAS INTERNET.swf", 774, 588, nullptr},
    {"lb_Sol_Admin", Kind::Video, 5, -1, "Administrador de las solicitudes de Internet", "administrador solicitudes.swf", 774, 608, nullptr},
    {"lb_Sol_Usuarios", Kind::Video, 5, -1, "Usuarios y administradores de solicitudes", "Usuarios solicitudes.swf", 774, 608, nullptr},
    {"lb_Sol_Aviso", Kind::Video, 5, -1, "Activar aviso de solicitudes de Internet", "Activar servicio de solicitudes.swf", 774, 608, nullptr},
    {"lb_HomePage", Kind::HomePage, FooterPlace, NoSection, nullptr, nullptr, 0, 0, nullptr, 0},
    {"lb_AcercaCS", Kind::Document, FooterPlace, NoSection, "Acerca del Centro de Soporte",
     "Acerca del Centro de Soporte.pdf", 0, 0, nullptr, 1},
    {"lb_Manual", Kind::Document, FooterPlace, NoSection, "Manual de instalación del Zafrel", "ManualInst v9.pdf", 0,
     0, nullptr, 2},
};
// clang-format on

static_assert(std::size(pageTable) == pageCount);
// The array takes its length from its rows, so a row added or dropped without changing
// sectionCount stops the build here. The eleven rows are sections 0 to 10, and links refer to them
// by position: lb_Completo_Cat_Equipos1 has section 1, the row expnl_Cat. A row inserted in the
// middle passes once the count is raised, yet shifts the sections after it, so the section numbers
// in linkTable have to move too.
static_assert(std::size(sectionTable) == sectionCount);

// A slot of the header or the footer taken by exactly one link of that place.
constexpr bool slotTakenOnce(int place, int slot)
{
    // Counting the rows catches both mistakes: 0 for a slot left empty, 2 for one given twice. The
    // place is compared along with the slot because header and footer both number from 0: slot 0
    // is lb_Intro_Curso in the one and lb_HomePage in the other.
    return std::ranges::count_if(linkTable, [=](const Link &l) { return l.page == place && l.slot == slot; }) == 1;
}

// The opposite direction from rowFits(): that one checks that the slot of a row exists, this one
// that an existing slot has its row. With both true, a place has exactly `count` links.
constexpr bool everySlotTakenOnce(int place, std::size_t count)
{
    // Asks for slots 0 and 1 of the header, and 0, 1 and 2 of the footer. The counter is unsigned
    // to match `count`; the cast gives the signed number that slotTakenOnce() compares.
    for (std::size_t slot = 0; slot < count; ++slot)
        if (!slotTakenOnce(place, int(slot)))
            return false;
    return true;
}

// Every row names a page, section and slot the window has: a section only on the page that holds
// sections, a slot only in the header or the footer, within their counts.
constexpr bool rowFits(const Link &l)
{
    // Header and footer come before the page range test, since they are places of their own and
    // not positions in pageTable. Their links belong to no section. A negative slot is refused
    // before the conversion to std::size_t, which would turn -1 into the largest value.
    if (l.page == HeaderPlace)
        return l.section == NoSection && l.slot >= 0 && std::size_t(l.slot) < headerSlotCount;
    // The same rule with the footer's own count: lb_Manual passes with slot 2 as the last of
    // three, while slot 2 in the header would be one too many.
    if (l.page == FooterPlace)
        return l.section == NoSection && l.slot >= 0 && std::size_t(l.slot) < footerSlotCount;
    // The row now has to belong to a page. Its index is checked before pageTable is read with it
    // below, as reading outside the array is not allowed in a constant expression. Rows on a page
    // leave the slot out of their braces, so the default value of that field has to stay NoSlot
    // for them to pass.
    if (l.page < 0 || std::size_t(l.page) >= pageCount || l.slot != NoSlot)
        return false;
    if (pageTable[l.page].holder != Holder::Sections)
        return l.section == NoSection;
    // Reached for page 2, pgCompleto, where a section is required: -1 fails the first test.
    // lb_Completo_Varios_Garantias passes with section 10, the last of eleven; 11 would not.
    return l.section >= 0 && std::size_t(l.section) < sectionCount;
}

// One row that does not fit stops the build. This proves that the numbers are in range, not that
// they are the intended ones: a link put on page 4 instead of 3 still passes. Code that indexes
// pages() with a link's page can rely on the range once it has set the header and footer links
// apart.
static_assert(std::ranges::all_of(linkTable, rowFits));
// Together with rowFits() this fixes the header at two links, in slots 0 and 1. A third needs a
// higher headerSlotCount and slot 2; reusing slot 1 would fail here.
static_assert(everySlotTakenOnce(HeaderPlace, headerSlotCount));
// The same for the three footer links in slots 0 to 2. Their order in the table makes no
// difference to this check, but removing one leaves its slot with a count of 0 and stops the
// build.
static_assert(everySlotTakenOnce(FooterPlace, footerSlotCount));

} // namespace

// The span refers to the table itself, which is constant and exists for the whole run, so the span
// and pointers to its rows may be kept. A row's position is the number that the page field of a
// link holds: pages()[3] is pgInventario.
std::span<const Page, pageCount> pages() { return pageTable; }
std::span<const Section, sectionCount> sections() { return sectionTable; }
// Unlike the two above, the length is not part of the type, so a link on a page can be added
// without a count to keep in step. The rows run from the header through pages 0 to 5 to the
// footer, with the links of one page, and of one section, next to each other.
std::span<const Link> links() { return linkTable; }

// The macro has to expand to a string literal: QStringLiteral makes UTF-16 data of it while
// compiling, so a variable or a function call in its place would not build. The address is not in
// linkTable, whose home page row has null for both caption and file.
QString homePageAddress() { return QStringLiteral(ZAFREL_HOME_PAGE); }

// The home page link shows its address as its text, so the two cannot drift apart; other links
// show the caption of their row. Each video and document row has one, and a new row needs one too,
// or its text comes out empty.
QString caption(const Link &link)
{
    // The kind is tested first because the home page row has a null caption, which fromUtf8()
    // would turn into an empty text. The others are read as UTF-8 for their accented letters: the
    // ó of "Lección" takes two bytes, which Latin-1 would show as two characters.
    return link.kind == Kind::HomePage ? homePageAddress() : QString::fromUtf8(link.caption);
}

// The name exactly as the table has it, without a folder. Two names have a space before the
// extension, so trimming the result would give a different name. It does not identify a link:
// lb_Basico_L1 to lb_Basico_L7 each share their file with a link on page 2. For the home page,
// which has no file, the null pointer becomes a null QString.
QString fileName(const Link &link) { return QString::fromUtf8(link.fileName); }

// Null for a link without a hint, so isEmpty() tells whether there is one; only the eight lb_Demo
// links have it. All of those but lb_Demo7 contain \r\n, passed on unchanged, so whatever shows or
// measures the text has to expect several lines.
QString hint(const Link &link) { return QString::fromUtf8(link.hint); }

// Replaces the first three characters of the name: lb_Demo1 gives im_Demo1. They are dropped
// whatever they are, so the name of a new row has to begin with lb_ like the present ones, and
// sliced(3) needs at least three characters. The names are plain ASCII, which Latin-1 reads
// unchanged.
QString iconName(const Link &link) { return QLatin1String("im_") + QLatin1String(link.name).sliced(3); }

// Gives null when no row has the name, so test the result before passing it to caption() and the
// others, which take a reference. The pointer leads into the constant table: it stays valid for
// the whole run, and the caller does not own it.
const Link *findLink(QStringView name)
{
    // Searches from the first row on and compares case too, so LB_DEMO1 is not found. The first
    // match ends the search and a second row of that name could never be reached, so names have to
    // be unique across all pages. A lesson listed twice therefore needs two names, as lb_Basico_L1
    // and lb_Completo_Cat_Equipos1 have.
    const auto found = std::ranges::find_if(linkTable, [name](const Link &l) { return name == QLatin1String(l.name); });
    // The iterator of an array is a plain pointer, so `found` can be returned as it is. After a
    // failed search it points one past the last row, which may not be read, hence the null in its
    // place.
    return found == std::end(linkTable) ? nullptr : found;
}

} // namespace catalogue

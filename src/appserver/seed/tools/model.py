"""Module declarations and reference resolution for the seed generator."""
from seedlib import Field, hidden_key, INT, CODE, TEXT

MODULES = []          # in declaration order; sorted by number when written
BY_CODE = {}


class Ref:
    """A reference from a module table to a base-data module: the local key column plus the
    looked-up code and name. Resolved once every module is declared."""

    def __init__(self, module_code, prefix="", use="", required=False, with_code=False, cn=None, en=None,
                 key=None, visible_key=False, search=True, editable=True, names=None, extra=(), group=False):
        self.module_code, self.prefix, self.use, self.required = module_code, prefix, use, required
        self.with_code, self.cn, self.en, self.key = with_code, cn, en, key
        self.visible_key, self.search, self.editable = visible_key, search, editable
        self.names = names          # (name field, code field) overrides for the looked-up columns
        self.extra = extra          # further looked-up columns of the referenced module: (column, cn, en)
        self.group = group          # reports over the table may group by the looked-up name


class Module:
    def __init__(self, no, code, cn, en, mtype, short=None, short_en=None, table=None, detail=None,
                 fields=(), detail_fields=(), sql=None, sql2=None, cond=None, keys=None, **props):
        self.no, self.code, self.cn, self.en, self.type = no, code, cn, en, mtype
        self.short = short or cn
        self.short_en = short_en or en
        self.table, self.detail = table, detail
        self.field_items, self.detail_items = list(fields), list(detail_fields)
        self.sql, self.sql2, self.cond = sql, sql2, cond
        self.keys = keys              # explicit key columns (base data without the standard trio)
        self.props = props
        self.fields, self.detail_fields = [], []
        self.joins1, self.joins2 = [], []
        MODULES.append(self)
        assert code not in BY_CODE, code
        BY_CODE[code] = self

    def prop(self, name, default=None):
        return self.props.get(name, default)

    # Standard key, code and name columns of a base-data module.
    @property
    def pk(self):
        if self.keys:
            return self.keys[0]
        return self.table + "No"

    @property
    def code_field(self):
        return self.prop("code_field", None if self.keys else self.table + "Code")

    @property
    def name_field(self):
        return self.prop("name_field", None if self.keys else self.table + "Name")


def lookup(name, cn, en, ref_module, key, ori, alias, dt=TEXT, width=120, ctl="PopUpBox", **kw):
    attrs = dict(ReadOnlyFlag=True, EditFlag=False)
    attrs.update(kw)
    return Field(name, cn, en, dt, width, ctl, "=", RefModuleNo=ref_module.no, KeyFieldName=key, OriFieldName=ori,
                 KeyFieldNameTableAlias=alias, **attrs)


def resolve_ref(owner, ref, alias, joins):
    m = BY_CODE[ref.module_code]
    key = ref.key or (ref.prefix + m.pk)
    cn = ref.cn or m.cn
    en = ref.en or m.en
    out = [hidden_key(key, cn + "序号", en + " no", use=ref.use)]
    if ref.visible_key:
        out[0].set(VisibleFlag=True, ReportVisibleFlag=True)
    join_alias = "j%d" % (len(joins) + 1)
    joins.append("left join %s %s on %s.%s=%s.%s" % (m.table, join_alias, alias, key, join_alias, m.pk))
    name_col, code_col = ref.names or (m.name_field, m.code_field)
    if ref.with_code and code_col:
        out.append(lookup(ref.prefix + code_col, cn + "编号", en + " code", m, key, code_col, alias, CODE, 90,
                          ctl="ComboBox", SearchFlag=ref.search))
    out.append(lookup(ref.prefix + name_col, cn + "名称", en + " name", m, key, name_col, alias,
                      SearchFlag=ref.search, RequiredFlag=ref.required, EditFlag=ref.editable,
                      ReadOnlyFlag=not ref.editable, **({"GroupByFlag": True} if ref.group else {})))
    for col, ccn, cen in ref.extra:
        out.append(lookup(ref.prefix + col, ccn, cen, m, key, col, alias, SearchFlag=False))
    for f in out[1:]:
        f.join_alias = join_alias
    return out


def resolve_all():
    for m in MODULES:
        for items, target, alias, joins in ((m.field_items, m.fields, "a", m.joins1),
                                           (m.detail_items, m.detail_fields, "b", m.joins2)):
            for item in items:
                if isinstance(item, Ref):
                    target.extend(resolve_ref(m, item, alias, joins))
                else:
                    target.append(item)


def select_statement(m, table, fields, joins, alias):
    """select a.* plus every looked-up column of the table's stored fields."""
    cols = [alias + ".*"]
    for f in fields:
        if f.is_lookup and hasattr(f, "join_alias"):
            ori = f.a["OriFieldName"]
            cols.append("%s.%s" % (f.join_alias, ori) + ("" if ori == f.name else " as " + f.name))
    text = "select " + ",".join(cols) + "\r\n from " + table + " " + alias
    for j in joins:
        text += "\r\n " + j
    return text
